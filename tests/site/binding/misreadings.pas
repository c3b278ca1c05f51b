unit Misreadings;
{ What the cross-reference once misread: the declarations after a
  procedural type "of object", fields named as reserved words (&type),
  a routine after one whose directives are in brackets, a local type with
  a directive after it, and a unit whose file starts with an include. }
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

end.
