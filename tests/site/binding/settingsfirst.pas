{$I settings.inc}{=>settings.inc}
unit SettingsFirst;
{ A unit whose heading comes after an include of settings. }

interface

const
  Motto{#motto} = 'first the settings';

implementation

end.
