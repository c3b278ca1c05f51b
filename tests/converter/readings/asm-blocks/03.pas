asm
@@end: jmp @@end
END