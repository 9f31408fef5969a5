#ifndef IMAGEOPERATION_H
#define IMAGEOPERATION_H

// The image operations of the maintenance commands. The window's menu
// handlers pass them on as plain numbers; the window's own enumeration
// (ZorForm::ZorFormOperation) carries the same values.

enum class ImageOperation : int {
    WriteApplication = 0,          // controller application, in programming mode
    WriteLoader = 1,               // controller loader
    WriteSamFirmware = 2,          // DSP firmware
    WritePcm = 3,                  // PCM image into the DSP flash
    WriteParameters = 4,           // parameter image into the DSP flash
    CompareParametersFromUsb = 5,  // the module compares a parameter file on its stick
    ComparePcmFromUsb = 6,         // the module compares a PCM file on its stick
    WriteParametersFromUsb = 7,    // the module loads a parameter file from its stick
    WritePcmFromUsb = 8,           // the module loads a PCM file from its stick
};

// The command that runs an operation, by its name in the window's menus.
inline const char *commandName(ImageOperation operation)
{
    switch (operation) {
    case ImageOperation::WriteApplication:
        return "Setup > Update Application";
    case ImageOperation::WriteLoader:
        return "Setup > Update Loader";
    case ImageOperation::WriteSamFirmware:
        return "Setup > Update DSP Firmware";
    case ImageOperation::WritePcm:
        return "Setup > Update Pcm";
    case ImageOperation::WriteParameters:
        return "Setup > Update Parameters";
    case ImageOperation::CompareParametersFromUsb:
        return "Setup > Compare Parameters (USB)";
    case ImageOperation::ComparePcmFromUsb:
        return "Setup > Compare Pcm (USB)";
    case ImageOperation::WriteParametersFromUsb:
        return "Setup > Update Parameters (USB)";
    case ImageOperation::WritePcmFromUsb:
        return "Setup > Update Pcm (USB)";
    }
    return "";
}

#endif // IMAGEOPERATION_H
