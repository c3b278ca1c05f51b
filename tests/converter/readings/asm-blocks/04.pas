asm {x} (*y*) // z
{$IFDEF A} db 'a;' end