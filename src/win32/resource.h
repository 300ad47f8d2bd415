// Identifiers shared by the resource script and the code; plain defines so
// that the resource compiler can read them.
#define IDD_CFGBOX 100
#define IDD_PAGE_IMAGES 101
#define IDD_PAGE_EFFECTS 102
#define IDD_PAGE_SOUND 103
#define IDD_ABOUT 110

#define IDC_PAGES 1000
#define IDC_ABOUT 1001
#define IDC_WEBSITE 1002
#define IDC_SECONDS 1010
#define IDC_SECONDS_SPIN 1011
#define IDC_IMAGE_ORDER 1012
#define IDC_DESKTOP 1013
#define IDC_DISPLAY_MODE 1014
#define IDC_SPEED 1020
#define IDC_EFFECTS 1021
#define IDC_BEVEL 1022
#define IDC_SELECT_ALL 1023
#define IDC_SELECT_NONE 1024
#define IDC_LOOP 1030
#define IDC_SHUFFLE 1031
#define IDC_MUTE 1032
#define IDC_ABOUT_TITLE 1040
#define IDC_ABOUT_TEXT 1041
#define IDC_ABOUT_LINK 1042
