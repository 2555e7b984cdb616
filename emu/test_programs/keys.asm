; Shows every key it reads until Esc: the scan code on row 0 and the character code on row 1,
; one column per key.
cpu 8086
org 0x023D

start:
        xor di, di              ; DI = the column of the next key
.key:   xor ah, ah
        int 0x16                ; AH = scan code, AL = character code
        cmp ah, 0x01            ; Esc ends
        je .done
        push ax
        mov ah, 0x02
        xor bh, bh
        mov dx, di              ; row 0, column DI
        int 0x10
        pop ax
        push ax
        mov al, ah
        mov ah, 0x09
        mov bx, 0x0007
        mov cx, 1
        int 0x10                ; the scan code as a glyph
        mov ah, 0x02
        mov dx, di
        inc dh                  ; row 1
        int 0x10
        pop ax
        mov ah, 0x09
        int 0x10                ; the character code as a glyph
        inc di
        jmp .key
.done:  ret
