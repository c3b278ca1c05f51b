unit Members;
{ Members reached through the types of values: X.Y, P^.Y, A[i].Y, F(x).Y,
  chains, with, Self, inherited, properties, a class helper, a default
  array property. }
{$mode objfpc}{$H+}

interface

type
  PPoint{#ppoint} = ^TPoint{=tpoint};
  TPoint{#tpoint} = record
    X{#px}, Y{#py}: LongInt;
  end;
  TPoints{#tpoints} = array of TPoint{=tpoint};

  TShape{#tshape} = class
  private
    FOrigin{#forigin}: TPoint{=tpoint};
    FName{#fname}: string;
    function GetCorner{#getcorner}(Index: LongInt): TPoint{=tpoint};
    procedure SetName{#setname}(const Value: string);
  public
    constructor Create{#create};
    function Area{#area}: Double; virtual;
    function Moved{#moved}(DX: LongInt): TShape{=tshape};
    property Origin{#origin}: TPoint{=tpoint} read FOrigin{=forigin};
    property Name{#name}: string read FName{=fname} write SetName{=setname};
    property Corners{#corners}[Index: LongInt]: TPoint{=tpoint} read GetCorner{=getcorner}; default;
  end;

  TSquare{#tsquare} = class(TShape{=tshape})
    Side{#side}: LongInt;
    function Area{#sqarea}: Double; override;
  end;

  TShapeHelper{#helper} = class helper for TShape{=tshape}
    function Described{#described}: string;
  end;

function MakeSquare{#makesquare}(Side: LongInt): TSquare{=tsquare};
function Total{#total}(const Points: TPoints{=tpoints}): LongInt;

implementation

constructor TShape{=tshape}.Create{=create};
begin
  inherited Create;
  FOrigin{=forigin}.X{=px} := 0;
  Self.FName{=fname} := 'shape';
end;

function TShape{=tshape}.GetCorner{=getcorner}(Index: LongInt): TPoint{=tpoint};
begin
  Result{=}.X{=px} := FOrigin{=forigin}.X{=px} + Index;
  Result{=}.Y{=py} := Origin{=origin}.Y{=py};
end;

procedure TShape{=tshape}.SetName{=setname}(const Value: string);
begin
  FName{=fname} := Value;
end;

function TShape{=tshape}.Area{=area}: Double;
begin
  Result{=area} := 0;
end;

function TShape{=tshape}.Moved{=moved}(DX: LongInt): TShape{=tshape};
begin
  FOrigin{=forigin}.X{=px} := FOrigin{=forigin}.X{=px} + DX;
  Result{=moved} := Self;
end;

function TSquare{=tsquare}.Area{=sqarea}: Double;
begin
  Result{=sqarea} := inherited Area{=area} + Side{=side} * Side{=side};
end;

function TShapeHelper{=helper}.Described{=described}: string;
begin
  Result{=described} := Name{=name};
  if Corners{=corners}[0].X{=px} > 0 then
    Result{=described} := Result + '+';
end;

function MakeSquare{=makesquare}(Side: LongInt): TSquare{=tsquare};
begin
  Result{=makesquare} := TSquare{=tsquare}.Create{=create};
  Result{=}.Side{=side} := Side;
end;

function Total{=total}(const Points: TPoints{=tpoints}): LongInt;
var
  I: LongInt;
  P: PPoint{=ppoint};
  S: TSquare{=tsquare};
begin
  Result{=total} := 0;
  for I := 0 to High(Points) do
    Result{=total} := Result + Points[I].X{=px};
  P := @Points[0];
  Result{=total} := Result + P^.Y{=py};
  S := MakeSquare{=makesquare}(2);
  Result{=total} := Result + MakeSquare{=makesquare}(3).Side{=side} + S.Moved{=moved}(1).Origin{=origin}.X{=px};
  Result{=total} := Result + S[1].Y{=py} + Length(S.Described{=described});
  with S.Origin{=origin} do
    Result{=total} := Result + X{=px} + Y{=py};
  with S do
    Result{=total} := Result + Side{=side};
  S.Free;
end;

end.
