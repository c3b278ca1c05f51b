unit WinBits;

interface

const
  WinSeparator = '\';

implementation

end.
