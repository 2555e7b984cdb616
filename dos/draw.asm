; Screen drawing: the title row, the page with its markup, the status row. Every cell goes out
; through the BIOS one at a time, a cursor move and a one-cell write; video memory is never
; touched.

        cpu     8086

; draw_frame: blanks the text area in current_attribute and draws the title row in 0x0F.
;   Clobbers:  AX, BX, CX, DX, SI.
draw_frame:
        mov     ax, SCROLL_DOWN << 8 | CLEAR_WINDOW
        call    scroll_text_area
        mov     si, title_row
        mov     dh, TITLE_ROW
        jmp     draw_frame_row

; draw_status: writes the Row digits (top_line + 1, last four decimal digits) and the Col
; digits (column_offset + 1, last three) into status_template and draws it on row 24 in 0x0F.
;   Returns:   the cursor at row 24, column 79.
;   Clobbers:  AX, BX, CX, DX, SI, DI.
draw_status:
        mov     ax, [top_line]
        inc     ax
        mov     di, status_template + row_digits_first + row_digit_count - 1
        mov     cx, row_digit_count
        call    write_digits
        mov     ax, [column_offset]
        inc     ax
        mov     di, status_template + col_digits_first + col_digit_count - 1
        mov     cl, col_digit_count     ; CH = 0: write_digits leaves CX = 0
        call    write_digits
        mov     si, status_template
        mov     dh, STATUS_ROW
        ; falls through into draw_frame_row

; draw_frame_row: draws 80 bytes on one screen row in 0x0F, byte k in column k.
;   Call with: SI = the bytes, DH = the row.
;   Returns:   the cursor on column 79 of that row.
;   Clobbers:  AX, BX, CX, DL, SI.
draw_frame_row:
        mov     dl, 0
        mov     bx, FRAME_ATTRIBUTE     ; BH = page 0
        mov     cx, ONE_CELL
.cell:
        mov     ah, SET_CURSOR
        int     VIDEO
        lodsb
        mov     ah, WRITE_CHAR_ATTR
        int     VIDEO
        inc     dx                      ; DL < 80: no carry into the row
        cmp     dl, SCREEN_COLUMNS
        jb      .cell
        ret

; write_digits: writes the last CX decimal digits of AX, units last, ending at DI.
;   Call with: AX = the value (unsigned), CX = digit count (CH = 0), DI = place of the units.
;   Returns:   CX = 0 (draw_status relies on it).
;   Clobbers:  AX, BX, DX, DI.
write_digits:
        mov     bx, 10
.digit:
        xor     dx, dx
        div     bx                      ; AX = the higher digits, DX = this one
        add     dl, '0'
        mov     [di], dl
        dec     di
        loop    .digit
        ret

; draw_page: draws up to 23 lines from top_line on rows 1 to 23, setting draw_row for each;
; the rows past the last line are left as the frame's clear left them.
;   Clobbers:  AX, BX, CX, DX, SI, DI, BP.
draw_page:
        mov     ax, FIRST_TEXT_ROW
.row:
        mov     bx, [top_line]
        add     bx, ax                  ; BX = line index + 1
        cmp     bx, [line_entry_count]
        jge     .done                   ; the end marker or past it
        dec     bx
        mov     [draw_row], ax
        push    ax
        call    draw_page_line
        pop     ax
        inc     ax
        cmp     ax, LAST_TEXT_ROW
        jbe     .row
.done:
        ret

; draw_page_line: draws line BX on row draw_row, shifted by column_offset: that many raw bytes
; are passed over first, markup and all; a line that ends among them, or right after them,
; leaves its row unwritten. The LineTable gives the line's length, so nothing is read to skip.
;   Call with: BX = an existing line index.
;   Clobbers:  AX, BX, CX, DX, SI, DI, BP.
draw_page_line:
        call    line_start
        lea     bp, [di - LINE_END_LENGTH] ; BP = the line's CR
        mov     ax, bp
        sub     ax, si                  ; AX = bytes before it
        mov     cx, [column_offset]     ; counts bytes: unsigned
        cmp     cx, ax
        jae     .none
        add     si, cx
        jmp     draw_line
.none:
        ret

; line_start: the first byte of a line and of the line after it, from the LineTable.
;   Call with: BX = an existing line index, from 0 to line_entry_count - 2.
;   Returns:   SI = its first byte; DI = the next line's first byte, or the end marker (the
;              address just past the text) after the last line.
line_start:
        mov     di, bx
        shl     di, 1
        add     di, [line_table]
        mov     si, [di]
        mov     di, [di + 2]
        ret

; draw_line: draws text from SI on row draw_row from column 0, interpreting markup, until the
; line's CR or 80 shown characters. A colour code changes current_attribute for all that
; follows; a bookmark marker shows nothing; a doubled tilde shows one; any other tilde shows.
; The cell calls are made here rather than through put_cell, with BX (page 0, the attribute)
; and CX (one cell) set once for the line: the BIOS keeps them, as it keeps DX, SI, DI and BP.
; Between two pieces of markup every byte read shows in one column, so the loop runs up to a
; column worked out from where the CR lies (DI, beside DX) and tests each byte for the tilde
; alone; markup that shows nothing works that column out again.
;   Call with: SI = a position in a line before its CR, BP = the line's CR; so at least one
;              character shows (draw_page_line passes a line that ends before it over).
;   Clobbers:  AX, BX, CX, DX, SI, DI.
draw_line:
        mov     dh, [draw_row]
        mov     dl, 0                   ; DL = column = characters shown so far
        mov     bl, [current_attribute] ; BL follows current_attribute
        mov     bh, 0
        mov     cx, ONE_CELL
        call    .stop                   ; DX below DI: SI stands before the CR
.cell:
        mov     ah, SET_CURSOR
        int     VIDEO
.read:                                  ; the cursor stands on column DL
        lodsb
        cmp     al, TILDE
        je      .tilde
.show:
        mov     ah, WRITE_CHAR_ATTR
        int     VIDEO
        inc     dx                      ; DL < 80: no carry into the row
        cmp     dx, di
        jb      .cell
        ret
.tilde:
        mov     al, [si]                ; look at the byte after the tilde
        cmp     al, TILDE
        je      .literal
        cmp     al, NUMBER_SIGN
        je      .bookmark
        call    hex_value
        mov     al, TILDE
        jc      .show                   ; no markup: the tilde shows, one byte in one column
        call    parse_colour_code       ; with one digit only nothing is taken: the digit
        mov     bl, [current_attribute] ; shows next, only the tilde is lost
        mov     cl, ONE_CELL            ; CH is still 0
        jmp     .hidden
.bookmark:
        inc     si                      ; the number sign and the name byte, whatever it is
        inc     si
.hidden:                                ; nothing shown: the same column
        call    .stop
        jb      .read
        ret
.literal:                               ; the first tilde shows nothing, the second shows
        call    .stop
        lodsb
        jmp     .show

; .stop: DI = the row (DH) and the column at which the line stops: where the bytes before the
; CR run out, each in one column from DL on, or column 80. Then compares DX with DI: JB goes on.
;   Clobbers:  AX.
.stop:
        mov     ax, bp
        sub     ax, si                  ; AX = bytes before the CR
        jae     .bytes_left
        xor     ax, ax                  ; a marker took the CR as its name: the LF ends the line
.bytes_left:
        cmp     ax, SCREEN_COLUMNS
        jb      .in_row
        mov     al, SCREEN_COLUMNS
.in_row:
        add     al, dl                  ; at most 80 + 79: no carry
        cmp     al, SCREEN_COLUMNS
        jb      .stop_at
        mov     al, SCREEN_COLUMNS
.stop_at:
        mov     ah, dh
        mov     di, ax
        cmp     dx, di
        ret

; parse_colour_code: reads a colour code's two hexadecimal digits at SI.
;   Call with: SI = a position in the text.
;   Returns:   both digits: current_attribute = first * 16 + second, SI past them;
;              otherwise nothing changed.
;   Clobbers:  AX, CL.
parse_colour_code:
        mov     al, [si]
        call    hex_value
        jc      .none
        mov     ah, al
        mov     al, [si + 1]
        call    hex_value
        jc      .none
        mov     cl, 4
        shl     ah, cl
        or      al, ah
        mov     [current_attribute], al
        inc     si
        inc     si
.none:
        ret

; hex_value: the value of a hexadecimal digit, "0"-"9", "A"-"F" or "a"-"f".
;   Call with: AL = a byte.
;   Returns:   CF clear, AL = 0 to 15; CF set when AL is no such digit.
hex_value:
        sub     al, '0'                 ; "0"-"9" become 0 to 9
        cmp     al, 10
        cmc                             ; CF clear for 0 to 9, set for every other byte
        jnc     .done                   ; a decimal digit
        or      al, CASE_BIT            ; "A"-"F" less "0" (0x11-0x16) become "a"-"f" less "0"
                                        ; (0x31-0x36), which they keep; no other byte lands there
        sub     al, 'a' - '0'           ; "a"-"f" become 0 to 5
        cmp     al, 6
        cmc                             ; CF clear for 0 to 5, set for every other byte
        jc      .done
        add     al, 10                  ; 10 to 15, with no carry: CF stays clear
.done:
        ret
