implementation
procedure P; cdecl;