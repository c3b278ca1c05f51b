unit VisBase;
{ A class whose members the unit Visibility sees only in part. }
{$mode objfpc}

interface

type
  TBase{#tbase} = class
  private
    FCount{#basecount}: LongInt;
  protected
    procedure Step{#basestep}; virtual;
  public
    procedure Run{#baserun}; virtual;
  end;

implementation

procedure TBase{=tbase}.Step{=basestep};
begin
  Inc(FCount{=basecount});
end;

procedure TBase{=tbase}.Run{=baserun};
begin
  Step{=basestep};
end;

end.
