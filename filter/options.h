// The job options record `printoptions` and the prepared names: everything the filter's
// output steps read, gathered once from the PPD, the command line and the job's ticket keys.
#pragma once

#include "fixed_text.h"

#include <cstdint>

using qz::FixedText;

struct PrintTypeOptions {
    int32_t printType = 0;
    FixedText<73> userName;
    FixedText<2048> password;
    int32_t documentNameType = 0;
    FixedText<193> documentName;
    // Room for any value the reader hands out (it limits values to 1023 bytes).
    FixedText<1024> delayPrintTime;
};

struct JBAOptions {
    FixedText<33> hostName;
    int32_t manageType = 0;
    int32_t userIdSource = 0;
    FixedText<253> userId;
    FixedText<65> domainName;
    FixedText<2048> userPassword; // device form
    FixedText<33> accountId;
    FixedText<73> storageId;
    FixedText<2048> storagePassword; // device form
    int32_t userInput = 0;
    FixedText<65> adminDomainName;
    FixedText<2048> adminUserPassword; // device form
    FixedText<33> adminAccountId;
    FixedText<73> adminStorageId;
    FixedText<2048> adminStoragePassword; // device form
    int32_t inputStorage = 0;
    FixedText<73> inputStorageId;
    FixedText<2048> inputStoragePassword; // device form
    FixedText<253> inputUserId;
    FixedText<65> inputDomainName;
    FixedText<2048> inputUserPassword; // device form
    FixedText<33> inputAccountId;
    FixedText<64> loginName;
};

struct FeaturesOptions {
    FixedText<64> numberUp; // printer character set
    FixedText<64> collate;
    FixedText<64> media;
    FixedText<64> inputSlot;
    FixedText<64> mediaType;
    FixedText<64> colorMode;
    FixedText<64> outputMode;
    FixedText<64> staple;
    FixedText<64> punch;
    FixedText<64> numPunchHoles;
    FixedText<64> jog;
    FixedText<64> frontCover;
    FixedText<64> backCover;
    FixedText<64> signature;
    FixedText<64> signatureVolume;
    int32_t duplexing = 0;
    FixedText<64> bookletMarginSwitch;
    FixedText<64> bookletMarginShift;
};

struct PPDOptions {
    FixedText<64> languageEncoding;
    FixedText<64> emitPageSizeDefault;
};

struct PrintOptionsRecord {
    PrintTypeOptions PrintTypeOption;
    JBAOptions JBAOption;
    FeaturesOptions FeaturesOption;
    PPDOptions PPDOption;
};

// Process-wide for one run, as the pipeline steps share them.
extern PrintOptionsRecord printoptions;

// Prepared names (capacities hold the byte limits plus the NUL).
extern FixedText<253> StdJBAUserName;
extern FixedText<766> StdUserName;
extern FixedText<255> StdDocumentName;
extern FixedText<255> PTStdDocumentName;
extern FixedText<255> PTStdDocumentNameForUTF8;
