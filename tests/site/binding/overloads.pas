unit Overloads;
{ Overloads chosen by the count of arguments (defaults counted) and by
  their known types; none where two fit alike or the types are not known.
  A function's own name and Result assigned; bodies found by their
  parameter lists. }
{$mode objfpc}{$H+}

interface

function Scale{#scale1}(Value: LongInt): LongInt; overload;
function Scale{#scale2}(Value: Double): Double; overload;
function Scale{#scale3}(const Text: string; Times: LongInt = 2): string; overload;

procedure Log{#log1}(const Text: string); overload;
procedure Log{#log2}(const Text: string; Level: LongInt); overload;

type
  TMeter{#tmeter} = class
    procedure Add{#add1}(Value: LongInt); overload;
    procedure Add{#add2}(Value: Double); overload;
    procedure Add{#add3}(A, B: LongInt); overload;
    procedure Show{#show1}(Value: LongInt); overload;
    procedure Show{#show2}(Value: TObject); overload;
  end;

type
  TDigit{#tdigit} = 0..9;

function Twice{#twice}(Value: LongInt): LongInt;
procedure Demo{#demo}(Meter: TMeter{=tmeter}; Unknown: Variant);

implementation

function Scale{=scale1}(Value: LongInt): LongInt;
begin
  Scale{=scale1} := Value * 2;
end;

function Scale{=scale2}(Value: Double): Double;
begin
  Result{=scale2} := Value * 2;
end;

function Scale{=scale3}(const Text: string; Times: LongInt): string;
var
  I: LongInt;
begin
  Result{=scale3} := '';
  for I := 1 to Times do
    Result{=scale3} := Result + Text;
end;

procedure Log{=log1}(const Text: string);
begin
  Log{=}(Text, 0);
end;

procedure Log{=log2}(const Text: string; Level: LongInt);
begin
  if Level > 0 then
    Log{=log1}(Text);
end;

procedure TMeter{=tmeter}.Add{=add3}(A, B: LongInt);
begin
  Add{=add1}(A);
  Add{=add1}(B);
end;

procedure TMeter{=tmeter}.Add{=add1}(Value: LongInt);
begin
end;

procedure TMeter{=tmeter}.Add{=add2}(Value: Double);
begin
  Add{=}(Trunc(Value));
end;

procedure TMeter{=tmeter}.Show{=show1}(Value: LongInt);
begin
end;

procedure TMeter{=tmeter}.Show{=show2}(Value: TObject);
begin
end;

function Twice{=twice}(Value: LongInt): LongInt;
begin
  Twice{=twice} := Scale{=scale1}(Value);
end;

procedure Demo{=demo}(Meter: TMeter{=tmeter}; Unknown: Variant);
var
  Count: LongInt;
  Ratio: Double;
  Text: string;
  Digit: TDigit{=tdigit};
begin
  Count := 3;
  Ratio := 1.5;
  Text := 'ab';
  Count := Scale{=scale1}(Count);
  Ratio := Scale{=scale2}(Ratio);
  Log{=log1}(Scale{=scale3}(Text));
  Log{=log2}(Scale{=scale3}(Text, Count), Count);
  { The literal 2 fits Scale(LongInt) less than exactly: a unit outside
    the tree (System, say) could have a nearer overload. }
  Count := Scale{=}(2);
  Meter.Add{=add1}(Count);
  Meter.Add{=add2}(Ratio);
  Meter.Add{=add3}(Count, Count);
  Meter.Add{=}(Unknown);
  Log{=}('x');
  { A range's values are integers of a size not followed: TObject, a type
    outside the tree, could take them as well as LongInt for all it knows. }
  Digit := 3;
  Meter.Show{=}(Digit);
end;

end.
