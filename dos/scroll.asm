; Scrolling and paging: the eight movement handlers, clamp_top_line and the one-row scrolls.
; top_line and column_offset are signed 16-bit numbers, compared as such.

        cpu     8086

; page_up (PgUp): 22 lines back; nothing at all on the first line.
page_up:
        mov     ax, [top_line]
        test    ax, ax
        jz      key_wait
        sub     ax, PAGE_STEP
        jmp     clamp_and_redraw

; line_up (Up): one line back; nothing at all on the first line. The text area moves down a
; row and the new top line is drawn on row 1.
line_up:
        mov     ax, [top_line]
        test    ax, ax
        jz      key_wait
        dec     ax
        mov     [top_line], ax
        call    scroll_text_area_down
        mov     bx, [top_line]
        mov     al, FIRST_TEXT_ROW
        ; falls through into draw_scrolled_line

; draw_scrolled_line: the tail of line_up and line_down: draws line BX on row AL, then the
; status row.
;   Call with: BX = the line that came into view, AL = its row (1 or 23).
draw_scrolled_line:
        cbw                             ; AH = 0: the row, 1 or 23, lies below 0x80
        mov     [draw_row], ax
        call    draw_page_line
        jmp     status_redraw

; line_down (Down): one line forward unless the last full page is on screen already; the text
; area moves up a row and only the line that comes into view is drawn, on row 23.
line_down:
        mov     ax, [top_line]
        mov     cx, [line_entry_count]
        sub     cx, TEXT_ROWS + 1
        cmp     ax, cx                  ; also stops a document of one page: CX < 0 <= AX
        jge     status_redraw
        inc     ax
        mov     [top_line], ax
        call    scroll_text_area_up
        mov     bx, [top_line]
        add     bx, TEXT_ROWS - 1
        mov     al, LAST_TEXT_ROW
        jmp     draw_scrolled_line

; page_down (PgDn): 22 lines forward, redrawn also when the view stays.
page_down:
        mov     ax, [top_line]
        add     ax, PAGE_STEP
        ; falls through into clamp_and_redraw

; clamp_and_redraw: the tail of the paging handlers: clamps AX into top_line, then redraws.
clamp_and_redraw:
        call    clamp_top_line
        jmp     full_redraw

; clamp_top_line: stores AX as top_line, brought between 0 and the top of the last full page
; (line_entry_count - 24; 0 for a document of 23 lines or fewer).
;   Call with: AX = the wanted top_line.
;   Returns:   top_line set, AX = its value.
;   Clobbers:  CX.
clamp_top_line:
        mov     cx, [line_entry_count]
        sub     cx, TEXT_ROWS + 1       ; CX = top of the last full page, below 0 for a short one
        cmp     ax, cx
        jle     .not_above
        mov     ax, cx
.not_above:
        test    ax, ax
        jns     .store
        xor     ax, ax
.store:
        mov     [top_line], ax
        ret

; go_end (End): the last full page, no sideways shift.
go_end:
        mov     word [column_offset], 0
        mov     ax, [line_entry_count]
        sub     ax, TEXT_ROWS + 1
        jmp     clamp_and_redraw

; go_home (Home): the first line, no sideways shift, through home_entry.
go_home:
        xor     ax, ax
        mov     [column_offset], ax
        mov     [top_line], ax
        jmp     home_entry

; shift_left (Left): column_offset - 20, never below 0.
shift_left:
        mov     ax, [column_offset]
        sub     ax, SIDEWAYS_STEP       ; the offset counts skipped bytes: unsigned
        jnc     set_column
        xor     ax, ax                  ; AX = 0 when it was below 20
        ; falls through into set_column

; set_column: the tail of the sideways shifts: stores AX as column_offset, then redraws.
set_column:
        mov     [column_offset], ax
        jmp     full_redraw

; shift_right (Right): column_offset + 20, never above 1020.
shift_right:
        mov     ax, [column_offset]
        add     ax, SIDEWAYS_STEP
        cmp     ax, LARGEST_COLUMN_OFFSET ; unsigned, so an offset past 32767 is capped too
        jb      set_column
        mov     ax, LARGEST_COLUMN_OFFSET
        jmp     set_column

; scroll_text_area_up, scroll_text_area_down: move rows 1 to 23 by one row; the freed row is
; blanked in current_attribute.
;   Clobbers:  AX, BH, CX, DX.
scroll_text_area_down:
        mov     ax, SCROLL_DOWN << 8 | 1
        jmp     scroll_text_area
scroll_text_area_up:
        mov     ax, SCROLL_UP << 8 | 1
        ; falls through into scroll_text_area

; scroll_text_area: BIOS scroll of the text area, rows 1 to 23, columns 0 to 79.
;   Call with: AH = SCROLL_UP or SCROLL_DOWN, AL = row count (0 blanks the whole area).
;   Clobbers:  BH, CX, DX.
scroll_text_area:
        mov     bh, [current_attribute]
        mov     cx, FIRST_TEXT_ROW << 8 | 0
        mov     dx, LAST_TEXT_ROW << 8 | (SCREEN_COLUMNS - 1)
        int     VIDEO
        ret
