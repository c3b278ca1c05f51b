unit Generics;
{ Generic types through their specialisations: TBox<LongInt>.Put is
  TBox<T>.Put. }
{$mode delphi}

interface

type
  TItem{#titem} = record
    Weight{#weight}: LongInt;
  end;

  TBox{#tbox}<T> = class
  private
    FItems{#fitems}: array of T;
  public
    procedure Put{#put}(const Item: T);
    function Get{#get}(Index: LongInt): T;
    function Count{#boxcount}: LongInt;
  end;

  TItemBox{#titembox} = TBox{=tbox}<TItem{=titem}>;

function Heaviest{#heaviest}(Box: TItemBox{=titembox}): LongInt;

implementation

procedure TBox{=tbox}<T>.Put{=put}(const Item: T);
begin
  SetLength(FItems{=fitems}, Length(FItems{=fitems}) + 1);
  FItems{=fitems}[High(FItems{=fitems})] := Item;
end;

function TBox{=tbox}<T>.Get{=get}(Index: LongInt): T;
begin
  Result{=get} := FItems{=fitems}[Index];
end;

function TBox{=tbox}<T>.Count{=boxcount}: LongInt;
begin
  Result{=boxcount} := Length(FItems{=fitems});
end;

function Heaviest{=heaviest}(Box: TItemBox{=titembox}): LongInt;
var
  I: LongInt;
  Numbers: TBox{=tbox}<LongInt>;
begin
  Result{=heaviest} := 0;
  { What Get gives is a T: its members are not followed. }
  for I := 0 to Box.Count{=boxcount} - 1 do
    if Box.Get{=get}(I).Weight{=} > Result then
      Result{=heaviest} := Box.Get{=get}(I).Weight{=};
  Numbers := TBox{=tbox}<LongInt>.Create;
  Numbers.Put{=put}(Result);
  Result{=heaviest} := Numbers.Get{=get}(0);
  Numbers.Free;
end;

end.
