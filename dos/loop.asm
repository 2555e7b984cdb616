; The viewer loop: start-up, the four loop entries, the command keys and the exit.

        cpu     8086

; viewer_loop: the program's main routine; the entry pair's call lands on its first byte.
;   Call with: all segment registers = the program segment.
;   Returns:   after Esc; the entry pair then ends the program with exit code 0.
;   Clobbers:  everything but the segment registers and SP.
; The loop entries below fall through, each into the next; a handler ends by jumping to the
; one it names, so the stack is at the same depth at every key wait.
viewer_loop:
        cld
        mov     word [top_line], 0
        ; falls through into home_entry

; home_entry: re-applies a colour code that stands at the very start of the text.
home_entry:
        cmp     byte [text_start], TILDE
        jne     full_redraw
        mov     si, text_start + 1
        call    parse_colour_code
        ; falls through into full_redraw

full_redraw:
        call    draw_frame
        call    draw_page
        ; falls through into status_redraw

status_redraw:
        call    draw_status
        ; falls through into key_wait

; key_wait / read_command_key: waits for a key of the command set, by scan code alone, and runs
; its handler with AL = the bookmark digit for F1 to F10. Any other key is swallowed.
key_wait:
read_command_key:
        mov     ah, READ_KEY
        int     KEYBOARD                ; AH = scan code; the character code is not looked at
        mov     al, ah
        mov     di, command_key_table
        mov     cx, KEYED_COMMAND_COUNT ; the scan codes in command_key_table
        repne   scasb
        jne     .function_key
        sub     di, command_key_table + 1 ; DI = command index
        shl     di, 1
        jmp     [di + dispatch_table]
.function_key:
        sub     al, SCAN_F1             ; AL = 0 for F1 .. 9 for F10
        cmp     al, SCAN_F10 - SCAN_F1
        ja      read_command_key
        add     al, '1'                 ; "1" to "9" for F1 to F9 ...
        cmp     al, '9'
        jbe     .digit
        mov     al, '0'                 ; ... and "0" for F10
.digit:
        jmp     [JUMP_TO_BOOKMARK_INDEX * 2 + dispatch_table]

; exit_viewer (Esc): blanks the status row in 0x07, leaves the cursor at the start of row 23
; and returns from viewer_loop.
exit_viewer:
        mov     ax, SCROLL_DOWN << 8 | CLEAR_WINDOW
        mov     bh, EXIT_ATTRIBUTE
        mov     cx, STATUS_ROW << 8 | 0
        mov     dx, STATUS_ROW << 8 | (SCREEN_COLUMNS - 1)
        int     VIDEO
        mov     dx, LAST_TEXT_ROW << 8 | 0
        jmp     set_cursor              ; its return leaves viewer_loop
