; Text search: find (F), find again (C), and the line order shared with the bookmark jumps.

        cpu     8086

; find_text (F): asks for a search text on the status row, stores it in capitals and brings the
; next line that holds it, from the current view on, to the top with no sideways shift.
; Esc, an empty text, a text that fills the field and a failed search leave the view.
find_text:
        mov     si, find_prompt
        call    print_asciiz_teletype   ; the CR takes the cursor to column 0 of row 24
        mov     dx, STATUS_ROW << 8 | SEARCH_FIELD_COLUMN
        call    set_cursor
        mov     si, search_field
        call    edit_field
        jne     search_done
        mov     di, search_field + 1
        mov     cx, search_field_max
        xor     al, al
        repne   scasb                   ; the first zero byte ends the text
        jne     search_done             ; none: the text fills the field
        mov     ax, search_field_max - 1
        sub     ax, cx                  ; AX = length of the text
        jz      search_done
        mov     [search_length], ax
        mov     cx, ax
        mov     si, search_field + 1
.capitals:
        lodsb
        call    fold_case
        mov     [si - 1], al
        loop    .capitals
        mov     bx, [top_line]
        mov     dx, [column_offset]
        inc     dx                      ; bytes 0 to column_offset of the top line come last
        jmp     find_from

; find_next (C): the same search again, from the line after the top line, without a prompt.
find_next:
        mov     bx, [top_line]
        inc     bx
        xor     dx, dx
        ; falls through into find_from

; find_from: the tail of find_text and find_next: searches from line BX, byte DX, and shows
; the line found.
find_from:
        mov     bp, match_in_line
        call    search_lines
        jc      search_done
        xor     dx, dx                  ; found: that line on top, no sideways shift
        ; falls through into show_found

; show_found: the view that a search or jump found.
;   Call with: BX = top_line, DX = column_offset.
show_found:
        mov     [top_line], bx
        mov     [column_offset], dx
        ; falls through into search_done
search_done:
        jmp     full_redraw

; search_lines: runs a line test on the lines in search order: line s from byte b (when that
; byte lies at or before its CR), the lines after it to the last, then line 0 up to line s
; from their first bytes. The end marker is never examined. b counts bytes from the line's
; start as an unsigned number, as the page drawing's sideways skip does, so a view shifted by
; 32768 bytes or more of a very long line still goes on from one byte after its top left.
;   Call with: BX = s (0 to line_entry_count - 1), DX = b, BP = the line test,
;              AH = the test's argument (the bookmark digit).
;   Returns:   CF clear: BX = the line found, SI = the test's position; CF set: none.
;   Clobbers:  AL, CX, DX, SI, DI.
; A line test takes SI = a position in a line and AH, keeps AH, BX and BP, and returns CF
; clear with a position in SI when it succeeds; it may clobber AL, CX, DX, SI and DI.
search_lines:
        mov     cx, [line_entry_count]
        dec     cx
        dec     cx                      ; CX = last line
        cmp     bx, cx
        jle     .start_line
        mov     bx, cx                  ; past the last line: the order starts at line 0
        jmp     .others
.start_line:
        call    line_start
        mov     di, si
        push    cx
        mov     al, CR
        mov     cx, -1
        repne   scasb
        sub     di, si                  ; DI = offset of the line's CR + 1
        cmp     dx, di
        cmc
        jc      .beyond_cr              ; byte b lies past the CR: no match in line s
        add     si, dx                  ; SI = byte b of line s
        call    bp
.beyond_cr:
        pop     cx
        jnc     .found
.others:
        mov     dx, cx
        inc     dx                      ; DX = lines still to examine: every line once more
.next_line:
        inc     bx
        cmp     bx, cx
        jle     .examine
        xor     bx, bx                  ; wrap around to line 0
.examine:
        call    line_start
        push    cx
        push    dx
        call    bp
        pop     dx
        pop     cx
        jnc     .found
        dec     dx
        jnz     .next_line
        stc
.found:
        ret

; match_in_line: whether the search text stands in the line from SI on, comparing the line's
; bytes folded to capitals with search_length bytes of search_field (the first alone when
; search_length is 0 or 1); overlapping places are tried. Only the line's bytes are folded,
; so a first byte "a" to "z" in the field matches nothing.
;   Call with: SI = a position in a line.
;   Returns:   CF clear when found, CF set when not.
;   Clobbers:  AL, CX, DX, SI, DI.
match_in_line:
        mov     dl, [search_field + 1]  ; DL = the text's first byte
        mov     dh, dl                  ; DH = the other byte that folds to it, if any
        cmp     dl, 'z'
        ja      .scan
        cmp     dl, 'a'
        jae     .not_found              ; a small letter: no folded byte is one
        cmp     dl, 'Z'
        ja      .scan
        cmp     dl, 'A'
        jb      .scan
        or      dh, 'a' - 'A'           ; a capital: its small letter folds to it too
.scan:                                  ; the byte that folds to the text's first byte
        lodsb
        cmp     al, CR
        je      .not_found
        cmp     al, dl
        je      .first
        cmp     al, dh
        jne     .scan
.first:
        mov     cx, [search_length]
        dec     cx                      ; CX = bytes still to compare
        jle     .found                  ; a text of one byte (or none stored yet)
        push    si
        mov     di, search_field + 2
.compare:
        lodsb
        cmp     al, CR
        je      .too_short
        call    fold_case
        cmp     al, [di]
        jne     .retry
        inc     di
        loop    .compare
        pop     si
.found:
        clc
        ret
.retry:
        pop     si                      ; go on after the byte that matched the first
        jmp     .scan
.too_short:
        pop     si                      ; the rest of the line cannot hold the text
.not_found:
        stc
        ret

; fold_case: "a" to "z" become "A" to "Z"; every other byte stays.
;   Call with: AL = a byte.  Returns: AL folded.
fold_case:
        cmp     al, 'a'
        jb      .done
        cmp     al, 'z'
        ja      .done
        sub     al, 'a' - 'A'
.done:
        ret
