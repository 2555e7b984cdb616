; Line and bookmark jumps: go to a line number (N), jump to a bookmark (F1 to F10).

        cpu     8086

; go_to_line (N): asks for a line number on the status row and shows that line on row 1
; (0 and 1 both mean the first line), keeping the sideways shift. Esc, an empty or refused
; field and a number above the number of lines leave the view.
go_to_line:
        mov     si, goto_prompt
        call    print_asciiz_teletype   ; the CR takes the cursor to column 0 of row 24
        mov     dx, STATUS_ROW << 8 | LINE_NUMBER_FIELD_COLUMN
        call    set_cursor
        mov     si, line_number_field
        call    edit_field
        jne     .done
        call    parse_line_number       ; an empty field is refused there
        jc      .done
        mov     cx, [line_entry_count]
        dec     cx                      ; CX = number of lines
        cmp     ax, cx
        ja      .done
        dec     ax
        jns     .set
        xor     ax, ax                  ; 0 stands for the first line
.set:
        mov     [top_line], ax
.done:
        jmp     full_redraw

; parse_line_number: the number in the four content bytes of line_number_field: up to three
; leading spaces, then one to four digits, ended by a space, a zero byte or the field's end.
;   Returns:   CF clear, AX = 0 to 9999; CF set when refused.
;   Clobbers:  BX, CX, DX, SI, DI.
parse_line_number:
        mov     si, line_number_field + 1
        mov     cx, line_number_field_max
.space:
        lodsb
        cmp     al, BLANK
        jne     .first
        loop    .space
        jmp     .refuse                 ; four spaces
.first:
        xor     bx, bx                  ; BX = the number so far
        sub     al, '0'
        cmp     al, 10
        jae     .refuse                 ; a zero byte or anything but a digit
.digit:
        cbw                             ; AH = 0: the digit, 0 to 9, lies below 0x80
        xchg    ax, bx
        mov     di, 10
        mul     di
        add     bx, ax                  ; BX = BX * 10 + the digit
        dec     cx
        jz      .done                   ; after the field's last byte
        lodsb
        cmp     al, BLANK
        je      .done
        test    al, al
        jz      .done
        sub     al, '0'
        cmp     al, 10
        jb      .digit
.refuse:
        stc
        ret
.done:
        xchg    ax, bx
        clc
        ret

; jump_to_bookmark (F1 to F10): shows the next bookmark marker named by the digit, from one byte
; after the top left of the view on, at the top left: its line on row 1, shifted so that the
; line shows from the marker on.
;   Call with: AL = the bookmark digit.
jump_to_bookmark:
        mov     ah, al
        mov     bx, [top_line]
        mov     dx, [column_offset]
        inc     dx
        mov     bp, scan_bookmark
        call    search_lines
        jc      .done
        mov     dx, si                  ; DX = the marker's tilde
        call    line_start
        sub     dx, si                  ; DX = its offset in the line
        jmp     show_found
.done:
        jmp     full_redraw

; scan_bookmark: finds a bookmark marker (tilde, number sign, name) named AH in a range of
; lines. A doubled tilde opens nothing; colour codes are passed over as plain bytes; a CR ends
; whatever markup it meets, and the range ends with the LF after a CR.
;   Call with: SI = the first byte, DI = the byte after the range, AH = the name looked for.
;   Returns:   CF clear, SI = the marker's tilde; CF set when the range holds none.
;   Clobbers:  AL, SI.
scan_bookmark:
        lodsb
.byte:
        cmp     al, CR
        je      .line_end
        cmp     al, TILDE
        jne     scan_bookmark
        lodsb                           ; after a tilde
        cmp     al, TILDE
        je      scan_bookmark           ; a literal tilde: the second one opens nothing
        cmp     al, CR
        je      .line_end
        cmp     al, NUMBER_SIGN
        jne     scan_bookmark
        lodsb                           ; after a tilde and a number sign
        cmp     al, ah
        jne     .byte                   ; may be the tilde of the next markup, or the CR
        sub     si, 3
        clc
        ret
.line_end:
        inc     si                      ; past the LF
        cmp     si, di
        jb      scan_bookmark
        stc
        ret
