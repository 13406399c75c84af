// Resource ids shared by the resource script, the dialog code and the tests.
#ifndef LQ_RES_RESOURCE_H
#define LQ_RES_RESOURCE_H

#define IDD_SETTINGS     103
#define IDI_APP          107

#define IDC_VIEW_IMAGE   1000
#define IDC_LIST_IMAGES  1001
#define IDC_SENDTO       1002

#endif
