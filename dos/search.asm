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

; search_lines: runs a range test over the text in search order: line s from byte b (when that
; byte lies at or before its CR) on to the end of the text, then from the text's start up to
; the end of line s; the LineTable then names the line of the place found. A test that reads
; the bytes of a range in order finds what a line test run on each line in turn would, since
; every line ends with CR LF and no search text or marker reaches across a CR. The end marker
; and the LineTable are never read as text. b counts bytes from the line's start as an unsigned
; number, as the page drawing's sideways skip does, so a view shifted by 32768 bytes or more of
; a very long line still goes on from one byte after its top left.
;   Call with: BX = s (0 to line_entry_count - 1), DX = b, BP = the range test,
;              AH = the test's argument (the bookmark digit).
;   Returns:   CF clear: BX = the line found, SI = the test's position; CF set: none.
;   Clobbers:  AX, CX, DX, DI.
; A range test takes SI = the first byte of a range, DI = the byte after it (a line's start or
; the end of the text, above SI) and AH; keeps BP, and AH when it reads it (the wrap-around
; passes it again), and returns CF clear with a position in SI when it succeeds; it may
; clobber AX, BX, CX, DX and DI.
search_lines:
        mov     cx, [line_entry_count]
        dec     cx
        dec     cx                      ; CX = last line
        cmp     bx, cx
        jle     .start_line
        mov     bx, cx                  ; past the last line: the order starts at line 0,
        mov     dx, -1                  ; with nothing of the last line before it
.start_line:
        call    line_start              ; SI = line s, DI = the line after it
        mov     cx, di
        sub     cx, si                  ; CX = bytes of line s, its CR LF included
        dec     cx                      ; CX = where its LF lies
        cmp     dx, cx
        jb      .from_b                 ; byte b at or before the CR
        mov     dx, cx
        inc     dx                      ; past the CR: go on from the next line
.from_b:
        add     si, dx
        push    di                      ; where the wrap-around ends
        mov     di, [line_table]        ; the end of the text
        call    .test_range
        pop     di
        jnc     .locate                 ; in line s or after it
        mov     si, text_start
        call    .test_range
        jc      .done
        xor     bx, bx                  ; in line 0 or after it
.locate:                                ; the last line that starts at or before SI
        mov     ax, si
        mov     di, bx
        shl     di, 1
        add     di, [line_table]
        inc     di
        inc     di                      ; DI = the entry of line BX + 1
.later:
        scasw                           ; does line BX + 1 start after the place?
        jb      .found
        inc     bx
        jmp     .later
.found:
        clc
.done:
        ret
; .test_range: the test on SI up to DI, unless that range is empty (CF set then); keeps BX.
.test_range:
        cmp     si, di
        cmc                             ; CF set for an empty range: none there
        jc      .done
        push    bx
        call    bp
        pop     bx
        ret

; match_in_line: whether the search text stands in a range of lines, comparing the text's
; bytes folded to capitals with search_length bytes of search_field (the first alone when
; search_length is 0 or 1); overlapping places are tried. Only the text's bytes are folded,
; so a first byte "a" to "z" in the field matches nothing. The first byte is looked for two
; bytes at a time: a capital is matched by both of its cases at once, with the case bit set
; in the byte looked for and in each byte read.
;   Call with: SI = the first byte, DI = the byte after the range.
;   Returns:   CF clear, SI = where the text starts; CF set when it is not in the range.
;   Clobbers:  AX, BX, CX, DX, DI.
match_in_line:
        mov     dl, [search_field + 1]  ; DL = the text's first byte
        xor     bx, bx                  ; BX = the bits set in each byte read: none
        cmp     dl, 'a'
        jae     .small_or_above
        cmp     dl, 'A'
        jb      .scan
        cmp     dl, 'Z'
        ja      .scan
        mov     bx, CASE_BIT << 8 | CASE_BIT ; a capital: either case of it
        or      dl, bl
        jmp     .scan
.small_or_above:
        cmp     dl, 'z'
        jbe     .not_found              ; a small letter: no folded byte is one
.scan:                                  ; SI = where to go on, at or before DI
        mov     cx, di
        sub     cx, si
        shr     cx, 1                   ; CX = pairs of bytes; CF = one byte first
        jnc     .pairs
        lodsb
        or      ax, bx
        cmp     al, dl
        je      .first
.pairs:
        jcxz    .not_found
.pair:
        lodsw
        or      ax, bx
        cmp     al, dl
        je      .first_of_pair
        cmp     ah, dl
        loopne  .pair
        je      .first                  ; the second byte of the last pair read
.not_found:
        stc
        ret
.first_of_pair:
        dec     si
.first:                                 ; SI = the byte after one that folds to the first
        mov     cx, [search_length]
        dec     cx                      ; CX = bytes still to compare
        jle     .found                  ; a text of one byte (or none stored yet)
        push    si
        push    di
        mov     di, search_field + 2
.compare:                               ; a CR never matches: the field holds none
        lodsb
        call    fold_case
        cmp     al, [di]
        jne     .retry
        inc     di
        loop    .compare
        pop     di
        pop     si
.found:
        dec     si
        clc
        ret
.retry:
        pop     di
        pop     si                      ; go on after the byte that matched the first
        jmp     .scan

; fold_case: "a" to "z" become "A" to "Z"; every other byte stays.
;   Call with: AL = a byte.  Returns: AL folded.
fold_case:
        cmp     al, 'a'
        jb      .done
        cmp     al, 'z'
        ja      .done
        sub     al, CASE_BIT
.done:
        ret
