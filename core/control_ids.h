/* Control, dialog and icon identifiers. Plain #defines: the resource script includes this too. */
#ifndef ONDREL_CONTROL_IDS_H
#define ONDREL_CONTROL_IDS_H

#define IDD_MAIN 101
#define IDI_MAIN 201

#define IDC_SIZE_LABEL 1001
#define IDC_SIZE_PRESET 1002
#define IDC_MUL_LABEL 1003
#define IDC_SIZE_MUL 1004
#define IDC_DIV_LABEL 1005
#define IDC_SIZE_DIV 1006
#define IDC_SIZE_KB 1007
#define IDC_BITRATE_LABEL 1008
#define IDC_BITRATE 1009

#define IDC_VIDEO_GROUP 1101
#define IDC_FPS_LABEL 1103
#define IDC_FPS 1104
#define IDC_BY_DURATION 1105
#define IDC_BY_FRAMES 1106
#define IDC_HOURS_LABEL 1107
#define IDC_HOURS 1108
#define IDC_MINUTES_LABEL 1109
#define IDC_MINUTES 1110
#define IDC_SECONDS_LABEL 1111
#define IDC_SECONDS 1112
#define IDC_FRAMES 1113

#define IDC_A_GROUP 1201
#define IDC_A_TRACKS_LABEL 1203
#define IDC_A_TRACKS 1204
#define IDC_A_FORMAT_LABEL 1205
#define IDC_A_FORMAT 1206
#define IDC_A_BY_RATE 1207
#define IDC_A_BY_SIZE 1208
#define IDC_A_RATE 1209
#define IDC_A_SIZE 1210
#define IDC_A_IL_GROUP 1211
#define IDC_A_IL_LABEL 1213
#define IDC_A_IL_FRAMES 1214
#define IDC_A_IL_DELAY 1215

#define IDC_B_GROUP 1221
#define IDC_B_TRACKS_LABEL 1223
#define IDC_B_TRACKS 1224
#define IDC_B_FORMAT_LABEL 1225
#define IDC_B_FORMAT 1226
#define IDC_B_BY_RATE 1227
#define IDC_B_BY_SIZE 1228
#define IDC_B_RATE 1229
#define IDC_B_SIZE 1230
#define IDC_B_IL_GROUP 1231
#define IDC_B_IL_LABEL 1233
#define IDC_B_IL_FRAMES 1234
#define IDC_B_IL_DELAY 1235

#define IDC_FRAME_OVERHEAD 1241
#define IDC_CLOSE_BUTTON 1242

/* Each control of audio group B is numbered this far after group A's. */
#define IDC_GROUP_DISTANCE (IDC_B_GROUP - IDC_A_GROUP)

/* The codec mode's items in the system menu; the page numbers its mode buttons so too. */
#define IDM_MODE_SEPARATOR 40000
#define IDM_MODE_XVID 40001
#define IDM_MODE_DIVX 40002

/* Texts the template gives the length fields and the delay labels. */
#define START_TEXT_HOURS "1"
#define START_TEXT_MINUTES "30"
#define START_TEXT_SECONDS "0.000"
#define START_TEXT_FRAMES "135000"
#define START_TEXT_DELAY "0 ms"

#endif
