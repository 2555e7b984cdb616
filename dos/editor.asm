; The line editor: one field editor for every prompt, in overwrite or insert mode.
;
; While edit_field runs:  SI = the InputField (max byte, max content bytes, terminator),
;                         DI = the editing position p, as the address of content[p],
;                         BP = the field's first cell (row, column).
; The cursor stands on the first cell + p at every key wait.

        cpu     8086

; edit_field: edits a field in place, from the cursor, until Enter or Esc.
;   Call with: SI = an InputField; the cursor on the field's first cell.
;   Returns:   ZF set, AL = 0x0D for Enter (the text stays in the field);
;              ZF clear, AL = 0x1B for Esc (the field emptied, not redrawn).
;   Clobbers:  AX, BX, CX, DX, DI, BP.
edit_field:
        mov     ah, READ_CURSOR
        mov     bh, 0
        int     VIDEO                   ; DH, DL = the first cell
        mov     bp, dx
        lea     di, [si + 1]            ; p = 0, whatever the text
        call    draw_field
.key:
        mov     ah, READ_KEY
        int     KEYBOARD                ; AH = scan code, AL = character code
        cmp     al, CHAR_ESC
        je      .escape
        cmp     al, CHAR_ENTER
        je      .done                   ; ZF set: Enter
        cmp     ah, SCAN_DEL
        je      .delete
        cmp     ah, SCAN_LEFT
        je      .left
        cmp     ah, SCAN_RIGHT
        je      .right
        cmp     ah, SCAN_INS
        je      .toggle
        cmp     ah, SCAN_HOME
        je      .clear
        cmp     ah, SCAN_END
        je      .clear
        cmp     al, CHAR_BACKSPACE
        je      .backspace
        cmp     al, FIRST_TYPED_CHAR
        jb      .key
        cmp     al, LAST_TYPED_CHAR
        jbe     .type
        jmp     .key                    ; no character, or none that is typed
.escape:
        call    clear_field
        mov     al, CHAR_ESC
        cmp     al, CHAR_ENTER          ; ZF clear: Esc
.done:
        ret

.toggle:
        xor     byte [insert_mode], 1
        jmp     .key

.clear:                                 ; Home, End: an empty field, p stays
        call    clear_field
        jmp     .redraw

.backspace:
        lea     bx, [si + 1]
        cmp     di, bx
        je      .key                    ; p = 0
        dec     di                      ; one left, then delete there
.delete:                                ; content[p + 1] to the terminator move one left
        call    field_end
        mov     cx, bx                  ; CX = the terminator, BX = each byte from p on
        mov     bx, di
.pull:
        cmp     bx, cx
        jae     .redraw
        mov     al, [bx + 1]
        mov     [bx], al
        inc     bx
        jmp     .pull
.redraw:
        call    draw_field
        jmp     .key

.left:
        lea     bx, [si + 1]
        cmp     di, bx
        je      .key                    ; p = 0
        cmp     byte [di], 0
        jne     .one_left
        cmp     byte [di - 1], BLANK
        jne     .one_left
        mov     byte [di - 1], 0        ; a trailing blank at the end of the text goes
.one_left:
        dec     di
        jmp     .moved

.right:
        call    field_end
        cmp     di, bx
        je      .key                    ; p = max
        cmp     byte [di], 0
        jne     .one_right
        mov     byte [di], BLANK        ; stepping past the text's end makes a blank
.one_right:
        inc     di
        jmp     .moved

.type:                                  ; typing AL at p
        call    field_end               ; BX = content[max]
        cmp     di, bx
        jae     .key                    ; p = max: nothing is typed
        test    byte [insert_mode], 1
        jz      .overwrite
        dec     bx                      ; content[p] to content[max - 2] move one right,
.shift:                                 ; content[max - 1] is lost
        cmp     bx, di
        jbe     .shifted
        mov     ah, [bx - 1]
        mov     [bx], ah
        dec     bx
        jmp     .shift
.shifted:
        push    ax
        call    draw_field
        pop     ax
.overwrite:
        mov     [di], al
        mov     bx, FIELD_ATTRIBUTE     ; BH = page 0
        call    write_cell              ; the cursor stands on p
        inc     di
.moved:
        call    place_cursor
        jmp     .key

; field_end: the address of a field's terminator, content[max].
;   Call with: SI = an InputField.  Returns: BX.
field_end:
        mov     bl, [si]
        mov     bh, 0
        lea     bx, [bx + si + 1]
        ret

; clear_field: sets the max content bytes of a field to 0; the terminator is not touched.
;   Call with: SI = an InputField.
;   Clobbers:  AL, CX.
clear_field:
        push    di
        lea     di, [si + 1]
        mov     cl, [si]
        mov     ch, 0
        xor     al, al
        rep     stosb
        pop     di
        ret

; draw_field: draws the whole field from its first cell in 0x70: max blanks in one BIOS call,
; then the text's characters up to its first zero byte (the terminator ends a full one).
;   Call with: SI = an InputField, BP = its first cell, DI = content[p].
;   Returns:   the cursor on the first cell + p.
;   Clobbers:  AX, BX, CX, DX.
draw_field:
        mov     dx, bp
        call    set_cursor
        mov     ax, WRITE_CHAR_ATTR << 8 | BLANK
        mov     bx, FIELD_ATTRIBUTE     ; BH = page 0
        mov     cl, [si]
        mov     ch, 0
        int     VIDEO
        push    si
.character:
        inc     si
        mov     al, [si]
        test    al, al
        jz      .end
        call    put_cell
        inc     dx
        jmp     .character
.end:
        pop     si
        ; falls through into place_cursor

; place_cursor: the cursor to the field's first cell + p.
;   Clobbers:  AH, BH, DX.
place_cursor:
        mov     dx, di
        sub     dx, si
        dec     dx                      ; DX = p
        add     dx, bp                  ; no carry into the row: p + column < 80
        jmp     set_cursor
