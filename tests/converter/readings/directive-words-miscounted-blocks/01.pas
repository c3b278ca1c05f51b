procedure A; begin {$ifdef X} if x then begin {$else} if y then begin {$endif} end; end;
procedure TFoo.B; virtual;