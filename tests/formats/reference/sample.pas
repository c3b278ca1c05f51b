
{ Reference input: every element, markup characters, a comment over
  two lines, an umlaut (Grüße) and a tab. }
unit Sample;

interface

const
  Tag = '<b>&amp;</b>' + #13#10;
  Mask = $FF; Ratio = 1.5;

function Less(A, B: Integer): Boolean;

implementation

(* Less compares; A<B && B>A *)
function Less(A, B: Integer): Boolean;
begin
	Result := A < B; // "quoted" & done
end;

end.
