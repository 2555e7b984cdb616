; Makes each DOS call that the machine serves and shows what came back in AL or CF as one
; character each on row 0.
cpu 8086
org 0x023D

start:
        xor di, di              ; DI = the column of the next result
        mov dx, greeting
        mov ah, 0x09
        int 0x21
        call show_al            ; '$': what 09h leaves in AL

        mov dx, out_name        ; create: CF clear, AX = the handle
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        jc .create_failed
        mov bp, ax              ; BP = the handle
        add al, '0'
        call show_al
        mov bx, bp              ; write five bytes: AX = 5
        mov dx, data
        mov cx, data_end - data
        mov ah, 0x40
        int 0x21
        add al, '0'
        call show_al
        mov bx, bp              ; close
        mov ah, 0x3E
        int 0x21
        mov al, 'c'
        call show_al

        mov dx, missing_name    ; open a name that does not exist: CF set, AX = 2
        mov al, 2
        mov ah, 0x3D
        int 0x21
        call show_result
        mov dx, old_name        ; open one that does: CF clear, AX = its handle
        mov al, 2
        mov ah, 0x3D
        int 0x21
        call show_result
        mov dx, bad_name        ; create one that cannot be made: CF set, AX = 3
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        call show_result
        ret

.create_failed:
        mov al, '!'
        call show_al
        ret

; Shows 'E' and the error code after a failure, 'H' and the handle after a success.
show_result:
        push ax
        mov al, 'H'
        jnc .tag
        mov al, 'E'
.tag:   call show_al
        pop ax
        add al, '0'
        ; falls through

; Writes AL in 0x07 at row 0, column DI, and moves DI on.
show_al:
        push ax
        mov ah, 0x02
        xor bh, bh
        mov dx, di
        int 0x10
        pop ax
        mov ah, 0x09
        mov bx, 0x0007
        mov cx, 1
        int 0x10
        inc di
        ret

greeting:     db 'Hi', 13, 10, '$'
out_name:     db 'OUT.TXT', 0
missing_name: db 'MISSING', 0
old_name:     db 'OLD.TXT', 0
bad_name:     db 'BAD', 0
data:         db 'ab', 0x1A, 13, 10
data_end:
