; Console services: the BIOS video calls shared by every subsystem, all on display page 0.

        cpu     8086

; put_cell: writes one character cell.
;   Call with: DH, DL = row, column; AL = character; BL = attribute.
;   Returns:   the cursor at DH, DL (the BIOS write does not move it).
;   Clobbers:  AH, BH, CX.
put_cell:
        push    ax
        call    set_cursor
        pop     ax
        ; falls through into write_cell

; write_cell: writes one character cell at the cursor.
;   Call with: AL = character, BL = attribute, BH = 0.
;   Clobbers:  AH, CX.
write_cell:
        mov     ah, WRITE_CHAR_ATTR
        mov     cx, ONE_CELL
        int     VIDEO
        ret

; set_cursor: puts the cursor on a cell.
;   Call with: DH, DL = row, column.
;   Clobbers:  AH, BH.
set_cursor:
        mov     ah, SET_CURSOR
        mov     bh, 0
        int     VIDEO
        ret

; print_asciiz_teletype: teletype output of a zero-ended text; the cells keep the attributes
; already on screen.
;   Call with: SI = the text.
;   Clobbers:  AX, BH, SI.
print_asciiz_teletype:
        lodsb
        test    al, al
        jz      .done
        mov     ah, TELETYPE
        mov     bh, 0
        int     VIDEO
        jmp     print_asciiz_teletype
.done:
        ret
