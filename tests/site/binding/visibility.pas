unit Visibility;
{ Members named where they are not visible are passed by: an ancestor's
  private field in another unit hides no name (and VisUser sees a
  protected override as the ancestor's public method). }
{$mode objfpc}

interface

uses
  VisBase{=>visbase.pas};

type
  TDerived{#tderived} = class(TBase{=tbase})
  protected
    procedure Run{#derivedrun}; override;
  public
    procedure Step{#derivedstep}; override;
    procedure Count{#count2};
  end;

var
  FCount{#unitcount}: LongInt;

procedure Use{#use}(D: TDerived{=tderived});

implementation

procedure TDerived{=tderived}.Run{=derivedrun};
begin
  inherited Run{=baserun};
end;

procedure TDerived{=tderived}.Step{=derivedstep};
begin
  inherited Step{=basestep};
end;

procedure TDerived{=tderived}.Count{=count2};
begin
  FCount{=unitcount} := 1;
  Run{=derivedrun};
end;

procedure Use{=use}(D: TDerived{=tderived});
begin
  D.Run{=derivedrun};  { protected, and this is its unit }
  D.Step{=derivedstep};
end;

end.
