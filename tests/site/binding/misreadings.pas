unit Misreadings;
{ What the cross-reference once misread: the declarations after a
  procedural type "of object", a routine after one whose directives are in
  brackets, a local type with a directive after it, and a unit whose file
  starts with an include. }
{$mode objfpc}{$H+}

interface

uses
  Headed{=>headed.pp};

type
  TNotify{#tnotify} = procedure(Sender: TObject) of object;
  TCounted{#tcounted} = record
    Count{#count}: LongInt;
  end;

var
  Hook{#hook}: TNotify{=tnotify};
  Counted{#counted}: TCounted{=tcounted};

function Greet{#greet}: string;
procedure Shadowed{#shadowed};

implementation

function StrLen{#strlen}(Text: PChar): SizeInt; [external name 'FPC_PCHAR_LENGTH'];

function Greet{=greet}: string;
var
  Text: PChar;
begin
  Text := Greeting{=greeting};
  Result{=greet} := Greeting{=greeting};
  Counted{=counted}.Count{=count} := StrLen{=strlen}(Text);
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
