; Makes each BIOS video call that the machine serves once, so a test can compare the screen it
; leaves with the same calls made on the in-memory console directly.
cpu 8086
org 0x023D                      ; the code region, where the entry pair's call lands

start:
        mov ax, 0x0600          ; scroll up, count 0: clear the whole screen
        mov bh, 0x1E            ; in yellow on blue
        xor cx, cx              ; from row 0, column 0
        mov dx, 0x184F          ; to row 24, column 79
        int 0x10

        mov ah, 0x02            ; cursor to row 2, column 5
        xor bh, bh
        mov dx, 0x0205
        int 0x10
        mov ax, 0x0941          ; three 'A' in 0x4F; the cursor stays
        mov bx, 0x004F
        mov cx, 3
        int 0x10

        mov si, teletype_text   ; "xy", CR, LF, "z" by teletype from there
.next:  lodsb
        or al, al
        jz .typed
        mov ah, 0x0E
        xor bh, bh
        int 0x10
        jmp .next

.typed: mov ah, 0x03            ; read the cursor: row 3, column 1
        xor bh, bh
        int 0x10
        push dx
        mov ah, 0x02            ; elsewhere: 'q' at row 20, column 70
        mov dx, 0x1446
        int 0x10
        mov ax, 0x0971
        mov bx, 0x0007
        mov cx, 1
        int 0x10
        pop dx                  ; back to where 03h said, and '#' there
        mov ah, 0x02
        int 0x10
        mov ax, 0x0923
        mov bx, 0x0070
        mov cx, 1
        int 0x10

        mov ax, 0x0601          ; rows 1 to 3, columns 0 to 9 up by one, freed row in 0x21
        mov bh, 0x21
        mov cx, 0x0100
        mov dx, 0x0309
        int 0x10
        mov ax, 0x0701          ; rows 2 to 4, all columns down by one, freed row in 0x12
        mov bh, 0x12
        mov cx, 0x0200
        mov dx, 0x044F
        int 0x10
        ret

teletype_text:
        db 'xy', 13, 10, 'z', 0
