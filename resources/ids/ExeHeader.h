// Resource ids of the messages of the executable builder.
#pragma once

#define IDS_EXEHDR_CANT_OPEN 107
#define IDS_EXEHDR_DAMAGED 109
#define IDS_EXEHDR_BAD_SIGNATURE 111
#define IDS_EXEHDR_NO_SECTIONS 113
#define IDS_EXEHDR_NO_MEMORY 115
#define IDS_EXEHDR_NO_AFILE 119
#define IDS_EXEHDR_AFILE_FULL 120
#define IDS_EXEHDR_CANT_COPY 121
