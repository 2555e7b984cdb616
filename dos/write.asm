; The write command (T): the whole stored text, byte for byte, to a file or a DOS device.

        cpu     8086

; write_document (T): clears the text area, asks for a name through DOS and writes the text
; to it: created (a new or emptied file, or a device), else opened for reading and writing
; (overwritten from its start, not shortened). Nothing is reported, whatever fails.
write_document:
        call    draw_frame
        mov     dx, WRITE_PROMPT_ROW << 8 | 0
        call    set_cursor
        mov     dx, write_prompt
        mov     ah, DISPLAY_STRING
        int     DOS                     ; leaves the cursor after "ENTER: ", row 5 column 9
        mov     si, file_name_field
        call    edit_field
        jne     .done                   ; Esc: nothing is written
        mov     dx, file_name_field + 1 ; the name, ended by its first zero byte
        mov     ah, CREATE_FILE
        xor     cx, cx                  ; attribute 0: a normal file
        int     DOS
        jnc     .write
        mov     ax, OPEN_FILE << 8 | READ_WRITE
        int     DOS
        jc      .done
.write:
        xchg    ax, bx                  ; BX = the handle
        mov     ah, WRITE_FILE
        mov     cx, [text_length]
        mov     dx, text_start
        int     DOS                     ; the count written is not examined
        mov     ah, CLOSE_FILE
        int     DOS
.done:
        jmp     full_redraw
