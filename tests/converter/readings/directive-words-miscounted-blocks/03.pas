function F(A: Integer; B
{$else}
function F(A: Integer): Integer;
end;
procedure X; cdecl;