unit VisUser;
{ Outside the units of TBase and TDerived, TDerived's protected Run is not
  visible: D.Run is TBase's public one. }
{$mode objfpc}

interface

uses
  VisBase{=>visbase.pas}, Visibility{=>visibility.pas};

procedure RunIt{#runit}(D: TDerived{=tderived});

implementation

procedure RunIt{=runit}(D: TDerived{=tderived});
begin
  D.Run{=baserun};
  D.Step{=derivedstep};
end;

end.
