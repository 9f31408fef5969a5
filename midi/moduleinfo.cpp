/*
 * Holds the one global copy of the module's description and the id and serial strings, and derives
 * bounded flash areas from it. The three area functions read gModuleInfo at the moment of the
 * call, so a later identification changes their results and a ModuleFlashArea already returned
 * keeps the old ones. Before the first identification they give areas of size 0.
 */
#include "moduleinfo.h"

#include <QDebug>

TModuleInfo gModuleInfo = {};

QString gIdString = QString(ModuleIdLength, QLatin1Char('0'));
QString gSerialString = QStringLiteral("----------");

namespace {

// Pairs the hexadecimal and the decimal form for the log: 4096 gives "0x1000 4096".
QString hexAndDecimal(uint32_t value)
{
    return QStringLiteral("0x%1 %2").arg(value, 0, 16).arg(value);
}

// Limits only the size; the sector numbers pass through as reported. A size of 0x20000 stays
// 131072, while 0xFFFFFFFF becomes 1048576.
ModuleFlashArea boundedArea(uint16_t sectorIni, uint16_t sectorNum, uint32_t size)
{
    return {sectorIni, sectorNum, size < ControllerFlashSize ? size : ControllerFlashSize};
}

} // namespace

ModuleFlashArea loaderFlashArea()
{
    return boundedArea(gModuleInfo.LoaderSectorIni, gModuleInfo.LoaderSectorNum, gModuleInfo.LoaderSize);
}

ModuleFlashArea samFlashArea()
{
    return boundedArea(gModuleInfo.SamSectorIni, gModuleInfo.SamSectorNum, gModuleInfo.SamSize);
}

ModuleFlashArea applicationFlashArea()
{
    return boundedArea(gModuleInfo.AppSectorIni, gModuleInfo.AppSectorNum, gModuleInfo.AppSize);
}

void printModuleInfo()
{
    // The log shows the raw fields, not the bounded areas, so an oversized report stays visible
    // here.
    const TModuleInfo &m = gModuleInfo;
    qDebug().noquote() << "\n-----------------------------";
    qDebug().noquote() << "Info";
    qDebug().noquote() << "Id:" << QStringLiteral("0x%1").arg(m.Id, 0, 16);
    qDebug().noquote() << "PacketSize:" << m.PacketSize;
    qDebug().noquote() << "LoaderSectorIni:" << hexAndDecimal(m.LoaderSectorIni);
    qDebug().noquote() << "LoaderSectorNum:" << m.LoaderSectorNum;
    qDebug().noquote() << "LoaderAddr:" << hexAndDecimal(m.LoaderAddr);
    qDebug().noquote() << "LoaderSize:" << hexAndDecimal(m.LoaderSize);
    qDebug().noquote() << "SamSectorIni:" << hexAndDecimal(m.SamSectorIni);
    qDebug().noquote() << "SamSectorNum:" << m.SamSectorNum;
    qDebug().noquote() << "SamAddr:" << hexAndDecimal(m.SamAddr);
    qDebug().noquote() << "SamSize:" << hexAndDecimal(m.SamSize);
    qDebug().noquote() << "AppSectorIni:" << hexAndDecimal(m.AppSectorIni);
    qDebug().noquote() << "AppSectorNum:" << m.AppSectorNum;
    qDebug().noquote() << "AppAddr:" << hexAndDecimal(m.AppAddr);
    qDebug().noquote() << "AppSize:" << hexAndDecimal(m.AppSize);
    qDebug().noquote() << "ProgramSectorIni:" << hexAndDecimal(m.ProgramSectorIni);
    qDebug().noquote() << "ProgramSectorNum:" << m.ProgramSectorNum;
    qDebug().noquote() << "ProgramAddr:" << hexAndDecimal(m.ProgramAddr);
    qDebug().noquote() << "ProgramSize:" << hexAndDecimal(m.ProgramSize);
    // Versions are logged as the packed number in decimal: major 1, minor 2 is 0x0102 and appears
    // as 258.
    qDebug().noquote() << "LoaderVersion:" << m.LoaderVersion;
    qDebug().noquote() << "AppVersion:" << m.AppVersion;
    qDebug().noquote() << "SamVersion:" << m.SamVersion;
    qDebug().noquote() << "ProgramVersion:" << m.ProgramVersion;
    qDebug().noquote() << "-----------------------------";
}
