{$I headed.inc}{=>headed.inc}
