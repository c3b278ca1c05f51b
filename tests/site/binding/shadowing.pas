unit Shadowing;
{ Which of two declarations of a name a use means: inside a method (and
  the routines nested in it) the members of its type and of its ancestors
  come before the unit's names, its locals and parameters before both; a
  helper's method is no unit-level routine. }
{$mode objfpc}{$H+}{$modeswitch typehelpers}

interface

var
  Level{#unitlevel}: LongInt;

procedure Reset{#unitreset};

type
  TGauge{#tgauge} = class
    Level{#memberlevel}: LongInt;
    procedure Reset{#memberreset};
    procedure Raise_{#raise}(Amount: LongInt);
    procedure Lower{#lower}(Amount: LongInt);
  end;

  TDial{#tdial} = class(TGauge{=tgauge})
    procedure Bump{#bump};
  end;

  TCountHelper{#counthelper} = type helper for LongInt
    procedure Reset{#helperreset};
  end;

procedure Outside{#outside};

implementation

procedure Reset{=unitreset};
begin
  Level{=unitlevel} := 0;
end;

procedure TGauge{=tgauge}.Reset{=memberreset};
begin
  Level{=memberlevel} := 0;
end;

procedure TGauge{=tgauge}.Raise_{=raise}(Amount: LongInt);
begin
  Reset{=memberreset};
  Level{=memberlevel} := Level{=memberlevel} + Amount;
  Shadowing{=>shadowing.pas}.Level{=unitlevel} := Amount;
end;

procedure TGauge{=tgauge}.Lower{=lower}(Amount: LongInt);
begin
  Self.Level{=memberlevel} := Self.Level{=memberlevel} - Amount;
end;

procedure TDial{=tdial}.Bump{=bump};

  procedure Settle;
  begin
    Level{=memberlevel} := 1;
    Reset{=memberreset};
  end;

begin
  Level{=memberlevel} := Level{=memberlevel} + 1;
  Settle{=};
end;

procedure TCountHelper{=counthelper}.Reset{=helperreset};
begin
  Self := 0;
end;

procedure Outside{=outside};
var
  Count: LongInt;

  procedure Inner;
  var
    Level: LongInt;
  begin
    Level{=} := Count;
    Shadowing{=>shadowing.pas}.Level{=unitlevel} := Level{=};
  end;

begin
  Reset{=unitreset};
  Count := 5;
  Count.Reset{=helperreset};
  Level{=unitlevel} := Count;
  Inner{=};
end;

end.
