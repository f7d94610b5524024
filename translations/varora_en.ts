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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Screen : POS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat. Count</source>
        <translation type="unfinished"></translation>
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
        <source>QPushButton {
    border: 1px solid #222222;
    border-radius: 4px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b9ccdd, stop:1 #0b75b3);
    min-width: 80px;
    min-height: 25px;
    color: black;
}
QPushButton:hover {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d0d0d0);
}
QPushButton:pressed {
    border: 2px solid black;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #d0d0d0, stop:1 #f4f4f4);
}</source>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File open failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File head error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Characters uploaded error!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Character upload timeout!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All characters uploaded OK!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% chars uploaded!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fonts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font not loaded, the bundled font is used: %1</source>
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
</context>
<context>
    <name>FontGridWidget</name>
    <message>
        <source>Character %1 (0x%2)</source>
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
        <source> (the device belongs to group &quot;%1&quot;: add your user to it and log in again)</source>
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
</context>
<context>
    <name>mainWidget</name>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Info</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;font color = &apos;black&apos;&gt;Please restart the application!&lt;/font&gt;</source>
        <translation type="unfinished"></translation>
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
</context>
<context>
    <name>statusWidget</name>
    <message>
        <source>               </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Flash OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Flash Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameters Uploading...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameters Uploaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unconnected</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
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
</context>
</TS>
