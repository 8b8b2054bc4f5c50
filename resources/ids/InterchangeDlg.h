// Import dialog of the text interchange (exchange).
#pragma once

#define IDD_INTERCHANGE 315
#define IDC_INTERCHANGE_IMPORT 580
#define IDC_INTERCHANGE_RUN 761
