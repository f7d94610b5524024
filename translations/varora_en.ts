<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BasicSettingPage</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right Indent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Screen Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen : ATT</source>
        <translation>Screen: ATT</translation>
    </message>
    <message>
        <source>Screen : POS</source>
        <translation>Screen: POS</translation>
    </message>
    <message>
        <source>Alarm Setting</source>
        <translation>Alarm Settings</translation>
    </message>
    <message>
        <source>Sat. Count</source>
        <translation>Satellites</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>m</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Altitude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write Flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Flash Now...</source>
        <translation>Saving to flash...</translation>
    </message>
    <message>
        <source>File open failed!</source>
        <translation>The font file cannot be opened.</translation>
    </message>
    <message>
        <source>File head error!</source>
        <translation>The font file does not begin with MAX7456.</translation>
    </message>
    <message>
        <source>Characters uploaded error!</source>
        <translation>The module refused a character: the font upload stopped.</translation>
    </message>
    <message>
        <source>Character upload timeout!</source>
        <translation>No answer from the module: the font upload stopped.</translation>
    </message>
    <message>
        <source>All characters uploaded OK!</source>
        <translation>All characters uploaded.</translation>
    </message>
    <message>
        <source>%1% chars uploaded!</source>
        <translation>%1% of the characters uploaded</translation>
    </message>
    <message>
        <source>Fonts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font not loaded, the bundled font is used: %1</source>
        <translation>The font could not be loaded, so the bundled font is used: %1</translation>
    </message>
    <message>
        <source>Connect to the module first</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Satellite count alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Voltage alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum altitude alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum altitude alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview of the OSD layout</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BootflashDialog</name>
    <message>
        <source>Bootflash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>--------</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The latest firmware version: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for firmware updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State error:#001!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download firmware file name error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do not exsit right file folder!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file open failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server error: Can Not Check Update Information!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download firmware file OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No updates available!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port name error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The description does not name a firmware file of 1 to %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file write failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server announced %1 bytes, the description %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More than the announced %1 bytes arrived.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only %1 of the announced %2 bytes arrived.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not send the firmware file in time.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The description&apos;s sha256 is not 64 hexadecimal digits.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file&apos;s SHA-256 digest is %1, the description&apos;s %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The description names more than one firmware file, size or sha256.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file and is not replaced: move it away and download again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no folder for downloads (HOME is not set).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiagnosticsArchive</name>
    <message>
        <source>Nothing to save: tick at least one part.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 exists and is not a regular file. Choose another name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive would be larger than %1 bytes. Leave out a part and save again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot make the archive: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiagnosticsChannel</name>
    <message>
        <source>Another program already answers on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>overlaydesk is answering other requests; try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>overlaydesk made no archive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive is larger than %1 bytes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiagnosticsSources</name>
    <message>
        <source>Versions of the suite, Qt and the system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial ports, with their USB maker, product and serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port check of the chosen port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings (sys.ini)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What the link sent and received lately</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last firmware upgrade&apos;s exchanges</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last firmware upgrade&apos;s log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status bar texts since the program started</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiagnosticsWindow</name>
    <message>
        <source>Save diagnostics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The archive holds these files, as plain text anyone can open and read. Untick what you do not want to send.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (cut to fit the archive)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing is ticked: tick at least one part to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the archive: %1 of %2 parts, %3 before compression.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compressed tar archives (*.tar.gz);;Zip archives (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not saved. %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontCatalog</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large bold (goggles)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontDialog</name>
    <message>
        <source>Upload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload the chosen font to the module, as &quot;Font Update&quot; does</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open font...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import picture...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export picture...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as MCM...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fonts:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bundled with the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAX7456 fonts (*.mcm);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PNG font sheets (*.png)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save as MCM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAX7456 fonts (*.mcm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The character pointed at, enlarged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The characters of the chosen font</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontFileError</name>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the first line is not &quot;MAX7456&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the line is not eight binary digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file ends here; a font has %1 lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than %1 lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a PNG picture, or a damaged one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture is %1 x %2 pixels; a font sheet is %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot be written (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x %2 pixels, or that size times a whole number from 2 to %3 (%4 x %5 to %6 x %7)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file; only a new or a regular file is written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file being read; write to another file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontGridWidget</name>
    <message>
        <source>Character %1 (0x%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PortCheck</name>
    <message>
        <source>There is no device %1: the adapter is not plugged in, or a program took it away from its serial driver. The system&apos;s last messages tell which (look for the adapter&apos;s name):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a serial device: choose the port of the module&apos;s USB adapter.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing on this computer keeps %1 from working. If the module still does not answer, check that it is powered, that the cable carries data, and that this is the module&apos;s port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port check knows Linux systems only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You are a member of the group &quot;%1&quot;, which may use %2, but this session started before you joined it. Log out and in again (or restart the computer) so that it counts.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You may not use %1: only the group &quot;%2&quot; may read and write it, and you are not a member. Join it with the command below, then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it belongs to user %1 and group %2 with mode %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. Use the port as its owner, or ask the one who made it to share it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. The command below gives the device to the group &quot;%3&quot; whenever it appears and adds you to that group; then log out and in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; (process %2) has %3 open, so the module&apos;s answers go to it or the port cannot be opened. Close that program, or end it with the command below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not every program could be looked at, so another program may still hold %1. The command below lists every program that has it open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USB-serial adapter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The braille display service brltty (process %1) takes adapters like the %2 (USB id %3) plugged in here away from their serial driver: the port then vanishes or cannot be opened. If you use no braille display, remove the service with the command below, then unplug the adapter and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The braille display service brltty (process %1) is running: when a USB-serial adapter with a chip it knows (FTDI FT232R, Silicon Labs CP210x, WCH CH340) is plugged in, it takes the adapter away from its serial driver. If you use no braille display, remove the service with the command below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The modem manager ModemManager (process %1) may probe new serial ports for a modem: for some seconds after the adapter is plugged in it holds the port and sends modem commands to the module. The command below tells it to leave this adapter (USB id %2) alone; unplug the adapter and plug it in again afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The modem manager ModemManager (process %1) may probe new serial ports for a modem: for some seconds after an adapter is plugged in it holds the port and sends modem commands to the module. If you use no mobile-broadband modem, turn it off with the command below.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The FTDI adapter of /dev/%1 holds back what the module sends for up to %2 ms (its latency timer), and a firmware upgrade waits for that on every block. The command below sets it to 1 ms now and, through a rule, whenever an FTDI adapter is plugged in.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. The command below gives the device to the group &quot;%3&quot;, which you are in, whenever it appears.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PortCheckWindow</name>
    <message>
        <source>Port check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check changes nothing on this computer: a command runs only when you paste it into a terminal. Run it, then press &quot;Check again&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No serial port is chosen: plug in the module&apos;s USB adapter and choose its port in the tool bar.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port check of %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocks the port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slows or disturbs the port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialLinkPort</name>
    <message>
        <source> (the device belongs to group &quot;%1&quot;: add your user to it and log in again)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SerialPortSetup</name>
    <message>
        <source>no such port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the device went away (end of file)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VUZIVEVovadu</name>
    <message>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 went away: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>contentWidget</name>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The font %1 will not be remembered: the settings file %2 cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The font %1 will not be remembered: there is no folder for the settings (HOME is not set).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>mainWidget</name>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color = &apos;black&apos;&gt;Please restart the application!&lt;/font&gt;</source>
        <translation>&lt;font color = &apos;black&apos;&gt;Restart the program to switch to English.&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language was not changed: the settings file %1 cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port %1 will not be remembered: the settings file %2 cannot be written.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port %1 will not be remembered: there is no folder for the settings (HOME is not set).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The language was not changed: there is no folder for the settings (HOME is not set).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save diagnostics...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>statusWidget</name>
    <message>
        <source>               </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Flash OK</source>
        <translation>Saved to flash</translation>
    </message>
    <message>
        <source>Save Flash Error</source>
        <translation>Saving to flash failed</translation>
    </message>
    <message>
        <source>Parameters Uploading...</source>
        <translation>Sending parameters...</translation>
    </message>
    <message>
        <source>Parameters Uploaded</source>
        <translation>Parameters sent</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unconnected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No answer from the module on %1. Usual causes: the wrong port is chosen, the module is not powered, or another program holds the port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port check...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>titleWidget</name>
    <message>
        <source>    QOR-OSD    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>toolWidget</name>
    <message>
        <source>Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh the port list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>updatesettingpage</name>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>----------------------</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>-----------------</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) VORLANE. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Upgrade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware File(*.osdf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware File: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware not exist!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port name error! Make sure you have select right port!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New firmware available!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM%1 open OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM%1 open error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM%1 port error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Check Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recv Check Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeout Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File open OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Size Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrading now, please wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgraded OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Head Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to App Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Error, please check module connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>State Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade Progress: %1%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot check for updates: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The updater beside this program did not start. Install a newer copy by hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This copy was installed as a package: update it with the system&apos;s package manager, for example &quot;sudo apt update &amp;&amp; sudo apt install --only-upgrade overlaydesk&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This copy runs from %1 and has no updater beside it: update it with a newer build (fetch the newer sources and build again) or by installing the newer package.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save diagnostics...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>The settings file %1 was larger than %2 bytes and is kept as %3; the default settings are used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is larger than %2 bytes and cannot be moved aside (%3): the default settings are used and no setting is kept. Move the file away.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings file %1 is not a regular file: the default settings are used and no setting is kept. Remove it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no folder for the settings (HOME is not set): the default settings are used and no setting is kept.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShownValuesState</name>
    <message>
        <source>Not connected: no values were read from the module yet. Changes made now are not sent: the module&apos;s values replace them when it connects.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not connected: the values shown are from the last connection. Changes made now are not sent: the module&apos;s values replace them when it connects.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The changes made while not connected were discarded: the page shows the module&apos;s values.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontUploadProgress</name>
    <message>
        <source>Uploading the font: %1 of %2 characters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font uploaded: all %1 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font not uploaded: the font file cannot be opened.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font not uploaded: the font file does not begin with MAX7456.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload failed: the module refused character %1. Upload the font again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload failed: no answer for character %1. Check the connection, then upload the font again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload stopped: the module was disconnected at character %1. Connect, then upload the font again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload stopped at character %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FontUploadView</name>
    <message>
        <source>Font upload</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LanguageTexts</name>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You have open a program!</source>
        <translation>The program is already running.</translation>
    </message>
</context>
<context>
    <name>FirmwareFile</name>
    <message>
        <source>cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes: a firmware body is at most 4 GiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpgradeProgress</name>
    <message>
        <source>Connecting to the bootloader… %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking the firmware with the module…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erasing: %1 s of at most %2 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% · writing block %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100% · starting the new firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100% · upgraded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% · failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% · stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgraded to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgraded. Connect to the module to read its new version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no firmware file is chosen, or it does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the firmware file is refused (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no COM port is chosen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>COM%1 could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the port failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module gave an answer this step does not expect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the bootloader is version %1, this program needs %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module stopped answering</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module reported a device error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module could not erase its flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module refused the firmware&apos;s size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module refused a frame&apos;s length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module refused an address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module could not write its flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module could not write the application head</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module reported an error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the module was not ready for this step</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the run ended before it was done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>while connecting to the bootloader</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>while checking the firmware with the module</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>while erasing the flash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>while writing block %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>while starting the new firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module still runs its earlier firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module still runs %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was erased: the module still holds its earlier firmware; power it off and on if it stays in its bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was erased: the module still holds %1; power it off and on if it stays in its bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The module is left in its bootloader with its firmware erased or incomplete: start the upgrade again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new firmware is written, but the module did not confirm that it started it: power the module off and on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>what happened, then at which step</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OnlineCheck</name>
    <message>
        <source>the description arrived cut short</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server&apos;s answer is not this module&apos;s update description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the description&apos;s sha256 is not 64 hexadecimal digits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the description names more than one firmware file, size or sha256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the description does not name a firmware file of 1 to %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the answer is larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server answered %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the server did not answer in time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
