// Identifiers of the studio's menus, accelerators and dialogs; plain
// defines so that the resource compiler can read them. The settings panel's
// own come from win32/resource.h.
#define IDR_STUDIO_MENU 200
#define IDR_STUDIO_KEYS 201
#define IDD_SAVING 210

#define IDC_SAVING_TEXT 2100
#define IDC_SAVING_BAR 2101

#define IDM_NEW 3000
#define IDM_OPEN 3001
#define IDM_SAVE 3002
#define IDM_SAVE_AS 3003
#define IDM_ADD 3004
#define IDM_PLAY 3005
#define IDM_EXIT 3006
#define IDM_UNDO 3010
#define IDM_REDO 3011
#define IDM_REMOVE 3012
#define IDM_MOVE_UP 3013
#define IDM_MOVE_DOWN 3014
#define IDM_SELECT_ALL 3015
#define IDM_SHOW_PICTURES 3020
#define IDM_SHOW_SETTINGS 3021
#define IDM_SHOW_MELODIES 3022
