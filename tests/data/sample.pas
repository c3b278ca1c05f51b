unit Greeter;

{ A small unit that greets people and counts how often it did so. }

interface

uses
  SysUtils, Classes;

type
  TGreeter = class(TObject)
  private
    FCount: Integer;
    FName: string;
  public
    constructor Create(const AName: string);
    function Greeting: string;
    property Count: Integer read FCount;
  end;

const
  DefaultName = 'World';
  LineBreak = #13#10;
  MaxCount = $FF;
  Prompt = 'It''s your turn';

implementation

(* The greeting never exceeds MaxCount calls; after that it is silent. *)

constructor TGreeter.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
  if FName = '' then
    FName := DefaultName;
end;

function TGreeter.Greeting: string;
begin
  Result := '';
  if FCount < MaxCount then // count before greeting
  begin
    Inc(FCount);
    Result := 'Hello, ' + FName + '!' + LineBreak;
  end;
end;

procedure ResetFlags; assembler;
asm
  XOR   EAX, EAX
  MOV   ECX, 10
  ADD   EAX, 0FFH
end;

end.
