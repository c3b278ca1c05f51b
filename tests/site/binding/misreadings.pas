unit Misreadings;
{ What the cross-reference once misread: the declarations after a
  procedural type "of object", fields named as reserved words (&type),
  a routine after one whose directives are in brackets, a local type with
  a directive after it, a unit whose file starts with an include, a
  record constant's field names (the record's, not a routine's), and
  scoped enumeration values (reached through their type only). }
{$mode objfpc}{$H+}

interface

uses
  Headed{=>headed.pp}, SettingsFirst{=>settingsfirst.pas};

type
  TNotify{#tnotify} = procedure(Sender: TObject) of object;
  TCounted{#tcounted} = record
    Count{#count}: LongInt;
  end;
  TTagged{#ttagged} = record
    &type{#fieldtype}: LongInt;
    &end{#fieldend}: LongInt;
  end;

var
  Hook{#hook}: TNotify{=tnotify};
  Counted{#counted}: TCounted{=tcounted};
  Tagged{#tagged}: TTagged{=ttagged};

function Greet{#greet}: string;
procedure Shadowed{#shadowed};

implementation

function StrLen{#strlen}(Text: PChar): SizeInt; [external name 'FPC_PCHAR_LENGTH'];

function Greet{=greet}: string;
var
  Text: PChar;
begin
  Text := Greeting{=greeting};
  Result{=greet} := Greeting{=greeting} + Motto{=motto};
  Counted{=counted}.Count{=count} := StrLen{=strlen}(Text);
  Tagged{=tagged}.&type{=fieldtype} := Tagged{=tagged}.&end{=fieldend};
  if Assigned(Hook{=hook}) then
    Hook{=hook}(nil);
end;

{ The local type's directive ends it: Hook is the local variable. }
procedure Shadowed{=shadowed};
type
  PFarChar = ^Char; far;
var
  Hook: LongInt;
begin
  Hook{=} := 1;
end;

function C{#cfunc}(Code: LongInt): LongInt;
begin
  C{=cfunc} := Code;
end;

type
  TPair{#tpair} = record
    C, D: LongInt;
  end;

const
  Pairs{#pairs}: array[0..1] of TPair{=tpair} = ((C{=}: 1; D{=}: 2), (C{=}: 3; D{=}: 4));

type
  {$SCOPEDENUMS ON}
  TAnswer{#tanswer} = (False{#answerfalse}, True{#answertrue});
  {$SCOPEDENUMS OFF}
  TLight{#tlight} = (Red{#red}, Green{#green});

function Agrees{#agrees}(Value: Boolean): TAnswer{=tanswer};
var
  Light: TLight{=tlight};
begin
  Light := Red{=red};
  if Value = False{=} then
    Result{=agrees} := TAnswer{=tanswer}.False{=answerfalse}
  else
    Result{=agrees} := TAnswer{=tanswer}.True{=answertrue};
  if Light = TLight{=tlight}.Green{=green} then
    Result{=agrees} := TAnswer{=tanswer}.False{=answerfalse};
end;

end.
