{$mode delphi}{$H+}
(*$R+*) // Reference input for the modern reading: directives, words in context,
        // modern literals and an asm block.
unit Modern;

interface

type
  TShape = class abstract(TObject)
  strict private
    FName: string;
    FIndex: Integer;
  protected
    procedure Paint(var Message: TMessage); message WM_PAINT;
  public
    constructor Create(const Name: string); overload; virtual;
    function Area: Double; virtual; abstract;
    property Name: string read FName write FName;
    property Index: Integer read FIndex write FIndex default 0; deprecated 'use Name';
  end;

  TNotify = reference to procedure(Sender: TObject);

function Sine(X: Double): Double; cdecl; external 'libm' name 'sin';
function Leave(Code: Integer): Integer; cdecl external 'libc' name 'exit';

implementation

const
  Query = '''
    SELECT name, 'index'
    FROM shapes WHERE id <> 0
    ''';
  CrLf = #$0D#10;
  Tiny = 1.5e-3; Mask = $7FFF_FFFF; Octal = &777; Bits = %1010; Million = 1_000_000;
  Keys = [^A..^Z]; Line = 'end'^M^J; Whole = 2.; Large = 1.e5;

constructor TShape.Create(const Name: string);
begin
  inherited Create;
  FName := Name;{$IFDEF DEBUG}Writeln(Name);{$ENDIF}
  if Index > 0..255 then
    raise EArgumentException.Create('<bad> & "odd"') at ReturnAddress;
  try
    Self.Name := &begin + &Type;
  except
    on E: Exception do Writeln(E.Message);
  end;
end;

procedure TShape.Paint(var Message: TMessage);
begin
  Message.Result := 0; // the default
end;

procedure Clear; assembler;
asm
  XOR   EAX, EAX
@@end:
  AND   EAX, $FF  { and, shl and not are mnemonics here }
  SHL   EAX, 2
end;

end.
