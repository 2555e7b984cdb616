; The 8086 viewer: the code region of every packaged document.
;
; Assembled as one flat binary of exactly the code region's size, loaded by DOS at its place in
; the program segment. All four segment registers hold the program segment when the entry pair
; calls viewer_loop, and nothing here ever loads one, so every address below is a plain offset.
;
; Memory map of the program segment (offsets; the image starts at 0x0100):
;
;   0x0000-0x00FF  DOS program prefix; never read.
;   0x0100-0x0104  entry pair: CALL viewer_loop, INT 20h (its operand opens the banner).
;   0x0104-0x023C  banner for text listings, closed by 0x1A; never read.
;   0x023D-0x0A7C  code region (this file):
;                    viewer_loop first, where the entry pair's call lands;
;                    dispatch_table (14 handler addresses) pinned inside;
;                    insert_mode (one byte, stored 0) pinned inside.
;   0x0A7D-0x0CE8  fixed data: prompts, input fields, current_attribute, status_template,
;                  command_key_table, title_row, search_length.
;   0x0CE9-0x0CF4  DocumentHeader: top_line, column_offset, draw_row, text_length,
;                  line_entry_count, line_table.
;   0x0CF5-        the document text, then its LineTable (at line_table).
;   up to 0xFFFE   free, then the stack. The viewer's own use of it, the frame of one BIOS call
;                  included, is at most 22 bytes below 0xFFFE (the emulator's tests allow it
;                  38). The deepest path is the line editor redrawing a field after an
;                  insertion: the entry pair's call, edit_field, the typed character,
;                  draw_field, its saved SI, put_cell, its saved AX, set_cursor, and the BIOS
;                  call's flags, CS and IP.
;
; Every address of the image, and every number that the C++ viewer shares with this code,
; comes from image_map.inc, which the build generates from the headers in image/, so the two
; cannot drift apart.
;
; Conventions: handlers are entered by a jump from the dispatch table and leave by a jump to
; the loop entry they name (home_entry, full_redraw, status_redraw, key_wait), so the loop's
; stack never grows; routines are called and return. CF set means "not found" or "refused".
; DF stays clear throughout. A BIOS call keeps every register that it returns nothing in, so
; the cell loops set BX and CX once and keep DX and SI across their calls; but some BIOSes
; lose BP in a scroll (INT 10h 06h/07h, or a teletype write that scrolls), so BP never holds a
; value across one.

        cpu     8086
%include "image_map.inc"
%ifdef MAP_FILE
        [map symbols MAP_FILE]          ; the symbol table, for the build's checks and tests
%endif
        org     code_region

; Shared with the C++ viewer and defined in image/ (through image_map.inc): the screen rows
; (TITLE_ROW, FIRST_TEXT_ROW, LAST_TEXT_ROW, STATUS_ROW, TEXT_ROWS, SCREEN_COLUMNS), the
; attributes (FRAME_ATTRIBUTE, FIELD_ATTRIBUTE, EXIT_ATTRIBUTE), the prompts' field columns
; (SEARCH_FIELD_COLUMN, LINE_NUMBER_FIELD_COLUMN) and WRITE_PROMPT_ROW, the text's CR, LF, TILDE
; and NUMBER_SIGN, the command set (KEYED_COMMAND_COUNT, the *_INDEX of every command,
; COMMAND_HANDLERS), the keys (SCAN_F1, SCAN_LEFT, ..., CHAR_ESC, FIRST_TYPED_CHAR, ...) and
; the steps (SIDEWAYS_STEP, LARGEST_COLUMN_OFFSET, PAGE_STEP).

%define BLANK           ' '
%define LINE_END_LENGTH 2               ; the CR LF that ends every line of the text
%define CASE_BIT        ('a' - 'A')     ; set in a small ASCII letter, clear in its capital

; ---- BIOS and DOS functions (in AH) -----------------------------------------------------
; The PC's own numbers. The emulator that runs this code in the tests knows them on its own,
; as a real PC would, so that a wrong number here fails the tests instead of agreeing with a
; copy of itself.
%define VIDEO           0x10
%define SET_CURSOR      0x02
%define READ_CURSOR     0x03
%define SCROLL_UP       0x06
%define SCROLL_DOWN     0x07
%define WRITE_CHAR_ATTR 0x09
%define TELETYPE        0x0E
%define KEYBOARD        0x16
%define READ_KEY        0x00
%define DOS             0x21
%define DISPLAY_STRING  0x09
%define CREATE_FILE     0x3C
%define OPEN_FILE       0x3D
%define WRITE_FILE      0x40
%define CLOSE_FILE      0x3E
%define READ_WRITE      0x02            ; access mode of OPEN_FILE
%define ONE_CELL        1
%define CLEAR_WINDOW    0               ; a scroll count of 0 blanks the whole window

; Pads the region up to `address`, or stops the build when the code before it outgrew its room.
%macro pin 2                            ; address, what the code before it is
%assign %%over ($-$$) - (%1 - code_region)
%if %%over > 0
%error %2 outgrew its room by %%over bytes: move code past the pinned address %1
%else
        times   -%%over db 0
%endif
%endmacro

; ==== Piece 1: the loop, scrolling, drawing, console ===========================================

%include "loop.asm"
%include "scroll.asm"
%include "draw.asm"
%include "console.asm"

        pin     dispatch_table, "the loop, scrolling and drawing"
; The handlers in command-index order, as the C++ command set lists them: the keyed commands
; in the order of command_key_table, then jump_to_bookmark for F1 to F10.
        dw      COMMAND_HANDLERS
%if ($-$$) != (dispatch_table - code_region) + dispatch_table_size
%error the dispatch table does not end where the image map says: one handler address a command
%endif

; ==== Piece 2: search and jumps ===============================================================

%include "search.asm"
%include "jumps.asm"

        pin     insert_mode, "search and jumps"
        db      0                       ; insert_mode: 0 overwrite, 1 insert

; ==== Piece 3: the line editor and the write command =============================================

%include "editor.asm"
%include "write.asm"

        pin     code_region + code_region_size, "the line editor and the write command"
