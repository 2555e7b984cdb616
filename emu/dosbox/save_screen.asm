; SAVESCR.COM: writes the 80 x 25 colour text screen, character and attribute of each cell as
; video memory holds them (4000 bytes from B800:0000), to SCREEN.BIN. Run under DOSBox after a
; packaged document, so the screen the viewer left can be compared with the C++ core's.
cpu 8086
org 0x100

%define VIDEO_SEGMENT 0xB800
%define SCREEN_BYTES  80 * 25 * 2

start:
        mov ah, 0x3C                    ; create SCREEN.BIN
        xor cx, cx
        mov dx, file_name
        int 0x21
        jc .done
        mov bx, ax                      ; BX = the handle
        push ds
        mov ax, VIDEO_SEGMENT
        mov ds, ax
        xor dx, dx                      ; DS:DX = the first cell
        mov cx, SCREEN_BYTES
        mov ah, 0x40
        int 0x21
        pop ds
        mov ah, 0x3E
        int 0x21
.done:  mov ax, 0x4C00
        int 0x21

file_name:
        db 'SCREEN.BIN', 0
