type TBCD = packed {$ifdef obj} object {$else} record {$endif} F: Integer; end;
operator = (A, B: TBCD) Z: Boolean;