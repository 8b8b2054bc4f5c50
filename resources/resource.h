// Resource ids of the program, for the resource script only. Code includes
// the one header under ids/ of the dialog or area it uses, so that changing
// one dialog's ids rebuilds only that dialog's units.
#pragma once

#include "ids/MainFrame.h"
#include "ids/Cursors.h"
#include "ids/AboutDlg.h"
#include "ids/EditToolTipDlg.h"
#include "ids/Splash.h"
#include "ids/LinkStatic.h"
#include "ids/HLinkPage.h"
#include "ids/CopyProgressDlg.h"
#include "ids/ConfirmMessageBox.h"
#include "ids/DevList.h"
#include "ids/NavObjInfoDlg.h"
#include "ids/ChunkListDlg.h"
#include "ids/HexDumpDlg.h"
#include "ids/DebugRegistryDlg.h"
#include "ids/NewFeaturesDlg.h"
#include "ids/PmtDirectoryDlg.h"
#include "ids/AppColorDialog.h"
#include "ids/ToolTipManagerDlg.h"
#include "ids/ExeHeader.h"
#include "ids/PageAttributesDlg.h"
#include "ids/BookAttributesDlg.h"
#include "ids/AppendFileDemoDlg.h"
#include "ids/InterchangeDlg.h"
#include "ids/CoursePasswords.h"
