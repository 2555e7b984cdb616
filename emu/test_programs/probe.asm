; Does one thing that the machine must notice, chosen by the character code of the first key:
;   w  write 0x55 to the address given by the second key (scan code high, character code low)
;   n  nest the second key's character code of near calls, then read the cursor at the bottom
;   x  return from the top level into the program prefix
;   r  read keys for ever
;   l  loop for ever
;   i  INT 33h            d  INT 21h/4Ch          k  INT 16h/10h        v  INT 10h/00h
;   p  INT 10h/02h on page 1                      z  divide by zero
;   j  jump outside the code                      o  write to an I/O port
;   s  load ES with another segment               h  halt
;   t  INT 10h/02h to row 25                      u  INT 21h/3Ch with attribute 2
;   e  INT 21h/40h with a buffer past the segment's end
;   q  teletype into the last cell of the screen, which would scroll it
;   c  a REP string instruction that repeats 20 times, one that repeats none, then a key read
cpu 8086
org 0x023D

start:
        xor ah, ah
        int 0x16
        mov si, actions
.find:  cmp byte [si], 0
        je .none
        cmp al, [si]
        je .found
        add si, 3
        jmp .find
.found: jmp [si + 1]
.none:  ret

poke:   xor ah, ah
        int 0x16
        mov bx, ax
        mov byte [bx], 0x55
        ret

nest:   xor ah, ah
        int 0x16
        xor ch, ch
        mov cl, al
        call .down
        ret
.down:  dec cx
        jz .bottom
        call .down
        ret
.bottom:
        mov ah, 0x03
        xor bh, bh
        int 0x10
        ret

prefix_return:
        pop ax                  ; drop the return into the entry pair
        ret                     ; and pop the zero word at the top of the stack

read_forever:
        xor ah, ah
        int 0x16
        jmp read_forever

loop_forever:
        jmp loop_forever

int33:  int 0x33
        ret
dos4c:  mov ax, 0x4C00
        int 0x21
        ret
key10:  mov ah, 0x10
        int 0x16
        ret
video00:
        mov ax, 0x0003
        int 0x10
        ret
page1:  mov ah, 0x02
        mov bh, 1
        xor dx, dx
        int 0x10
        ret
divide: xor cx, cx
        mov ax, 1
        div cx
        ret
jump_out:
        mov ax, 0x5000
        jmp ax
port:   mov al, 0x41
        out 0x80, al
        ret
load_es:
        mov ax, 0x2000
        mov es, ax
        ret
halt:   hlt
        ret
row25:  mov ah, 0x02
        xor bh, bh
        mov dx, 0x1900
        int 0x10
        ret
attribute:
        mov ah, 0x3C
        mov cx, 2
        mov dx, name
        int 0x21
        ret
long_write:
        mov ah, 0x40
        mov bx, 5
        mov cx, 0x20
        mov dx, 0xFFF0
        int 0x21
        ret

last_cell:
        mov ah, 0x02
        xor bh, bh
        mov dx, 0x184F
        int 0x10
        mov ax, 0x0E41
        int 0x10
        ret

repeats:
        mov si, actions
        mov di, actions
        mov cx, 20
        repe cmpsb              ; the bytes agree with themselves: all 20 compared
        rep cmpsb               ; CX = 0: none
        xor ah, ah
        int 0x16
        ret

name:   db 'X', 0

actions:
        db 'w'
        dw poke
        db 'n'
        dw nest
        db 'x'
        dw prefix_return
        db 'r'
        dw read_forever
        db 'l'
        dw loop_forever
        db 'i'
        dw int33
        db 'd'
        dw dos4c
        db 'k'
        dw key10
        db 'v'
        dw video00
        db 'p'
        dw page1
        db 'z'
        dw divide
        db 'j'
        dw jump_out
        db 'o'
        dw port
        db 's'
        dw load_es
        db 'h'
        dw halt
        db 't'
        dw row25
        db 'u'
        dw attribute
        db 'e'
        dw long_write
        db 'q'
        dw last_cell
        db 'c'
        dw repeats
        db 0
