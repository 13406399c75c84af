// The settings dialog's controls as the tests' own dialogs carry them: the
// three boxes and the two buttons of IDD_SETTINGS in res/lq_setup.rc, by
// their ids in res/resource.h. The stand-in's dialog and the test machine's
// window on Windows both read this table.
#ifndef LQ_TESTS_DIALOG_CONTROLS_H
#define LQ_TESTS_DIALOG_CONTROLS_H

#include "platform/win32.h"
#include "res/resource.h"

enum TestControlKind { CONTROL_BOX, CONTROL_DEFAULT_BUTTON, CONTROL_BUTTON };

struct TestControl {
    int id;
    TestControlKind kind;
};

static const TestControl DialogControls[] = {
    { IDC_VIEW_IMAGE, CONTROL_BOX },
    { IDC_LIST_IMAGES, CONTROL_BOX },
    { IDC_SENDTO, CONTROL_BOX },
    { IDOK, CONTROL_DEFAULT_BUTTON },
    { IDCANCEL, CONTROL_BUTTON },
};

#endif
