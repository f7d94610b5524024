<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>BasicSettingPage</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Adjust</source>
        <translation>调整</translation>
    </message>
    <message>
        <source>Left Indent</source>
        <translation>左缩进</translation>
    </message>
    <message>
        <source>Right Indent</source>
        <translation>右缩进</translation>
    </message>
    <message>
        <source>Default Screen Type</source>
        <translation>默认屏幕类型</translation>
    </message>
    <message>
        <source>Screen : ATT</source>
        <translation>屏幕：姿态</translation>
    </message>
    <message>
        <source>Screen : POS</source>
        <translation>屏幕：位置</translation>
    </message>
    <message>
        <source>Alarm Setting</source>
        <translation>报警设置</translation>
    </message>
    <message>
        <source>Sat. Count</source>
        <translation>卫星数</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>电压</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>Min Altitude</source>
        <translation>最低高度</translation>
    </message>
    <message>
        <source>Max Altitude</source>
        <translation>最高高度</translation>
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
        <translation>QPushButton {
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
}</translation>
    </message>
    <message>
        <source>Write Flash</source>
        <translation>写入Flash</translation>
    </message>
    <message>
        <source>Font Update</source>
        <translation>字库更新</translation>
    </message>
    <message>
        <source>Save Flash Now...</source>
        <translation>正在保存到Flash...</translation>
    </message>
    <message>
        <source>File open failed!</source>
        <translation>文件打开失败！</translation>
    </message>
    <message>
        <source>File head error!</source>
        <translation>文件头错误！</translation>
    </message>
    <message>
        <source>Characters uploaded error!</source>
        <translation>字符上传错误！</translation>
    </message>
    <message>
        <source>Character upload timeout!</source>
        <translation>字符上传超时！</translation>
    </message>
    <message>
        <source>All characters uploaded OK!</source>
        <translation>全部字符上传成功！</translation>
    </message>
    <message>
        <source>%1% chars uploaded!</source>
        <translation>已上传 %1% 字符！</translation>
    </message>
    <message>
        <source>Fonts...</source>
        <translation>字库...</translation>
    </message>
    <message>
        <source>Font not loaded, the bundled font is used: %1</source>
        <translation>字库未能载入，使用内置字库：%1</translation>
    </message>
</context>
<context>
    <name>BootflashDialog</name>
    <message>
        <source>Bootflash</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Current Version:</source>
        <translation>当前版本：</translation>
    </message>
    <message>
        <source>--------</source>
        <translation>--------</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <source>DownLoad</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>The latest firmware version: </source>
        <translation>最新固件版本：</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Checking for firmware updates...</source>
        <translation>正在检查固件更新...</translation>
    </message>
    <message>
        <source>State error:#001!</source>
        <translation>状态错误:#001！</translation>
    </message>
    <message>
        <source>Download firmware file name error!</source>
        <translation>下载的固件文件名错误！</translation>
    </message>
    <message>
        <source>Do not exsit right file folder!</source>
        <translation>固件文件夹不存在且无法创建！</translation>
    </message>
    <message>
        <source>Firmware file open failed!</source>
        <translation>固件文件打开失败！</translation>
    </message>
    <message>
        <source>Server error: Can Not Check Update Information!</source>
        <translation>服务器错误：无法检查更新信息！</translation>
    </message>
    <message>
        <source>Download failed!</source>
        <translation>下载失败！</translation>
    </message>
    <message>
        <source>Download firmware file OK!</source>
        <translation>固件文件下载成功！</translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation>开始升级</translation>
    </message>
    <message>
        <source>No updates available!</source>
        <translation>没有可用的更新！</translation>
    </message>
    <message>
        <source>Port name error!</source>
        <translation>端口名称错误！</translation>
    </message>
    <message>
        <source>Stop Upgrade</source>
        <translation>停止升级</translation>
    </message>
    <message>
        <source>Update:</source>
        <translation>更新内容：</translation>
    </message>
    <message>
        <source>The description does not name a firmware file of 1 to %1 bytes.</source>
        <translation>更新描述没有给出大小在 1 到 %1 字节之间的固件文件。</translation>
    </message>
    <message>
        <source>Firmware file write failed: %1</source>
        <translation>固件文件写入失败：%1</translation>
    </message>
    <message>
        <source>The server announced %1 bytes, the description %2.</source>
        <translation>服务器声明 %1 字节，更新描述为 %2 字节。</translation>
    </message>
    <message>
        <source>More than the announced %1 bytes arrived.</source>
        <translation>收到的数据超过了声明的 %1 字节。</translation>
    </message>
    <message>
        <source>Only %1 of the announced %2 bytes arrived.</source>
        <translation>只收到了声明的 %2 字节中的 %1 字节。</translation>
    </message>
    <message>
        <source>The server did not send the firmware file in time.</source>
        <translation>服务器未能及时发送固件文件。</translation>
    </message>
    <message>
        <source>The description&apos;s sha256 is not 64 hexadecimal digits.</source>
        <translation>更新描述中的 sha256 不是 64 位十六进制数字。</translation>
    </message>
    <message>
        <source>The file&apos;s SHA-256 digest is %1, the description&apos;s %2.</source>
        <translation>文件的 SHA-256 摘要为 %1，更新描述中为 %2。</translation>
    </message>
</context>
<context>
    <name>FontCatalog</name>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Large bold (goggles)</source>
        <translation>大号粗体（眼镜）</translation>
    </message>
</context>
<context>
    <name>FontDialog</name>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>字库</translation>
    </message>
    <message>
        <source>Upload the chosen font to the module, as &quot;Font Update&quot; does</source>
        <translation>将所选字库上传到模块（与“字库更新”相同）</translation>
    </message>
    <message>
        <source>Open font...</source>
        <translation>打开字库...</translation>
    </message>
    <message>
        <source>Import picture...</source>
        <translation>导入图片...</translation>
    </message>
    <message>
        <source>Export picture...</source>
        <translation>导出图片...</translation>
    </message>
    <message>
        <source>Save as MCM...</source>
        <translation>另存为 MCM...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Fonts:</source>
        <translation>字库：</translation>
    </message>
    <message>
        <source>Bundled with the program</source>
        <translation>程序内置</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Open font</source>
        <translation>打开字库</translation>
    </message>
    <message>
        <source>MAX7456 fonts (*.mcm);;All files (*)</source>
        <translation>MAX7456 字库 (*.mcm);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Import picture</source>
        <translation>导入图片</translation>
    </message>
    <message>
        <source>PNG font sheets (*.png)</source>
        <translation>PNG 字库图 (*.png)</translation>
    </message>
    <message>
        <source>Export picture</source>
        <translation>导出图片</translation>
    </message>
    <message>
        <source>Save as MCM</source>
        <translation>另存为 MCM</translation>
    </message>
    <message>
        <source>MAX7456 fonts (*.mcm)</source>
        <translation>MAX7456 字库 (*.mcm)</translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1 已存在。要替换它吗？</translation>
    </message>
</context>
<context>
    <name>FontFileError</name>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>larger than %1 bytes</source>
        <translation>大于 %1 字节</translation>
    </message>
    <message>
        <source>cannot be read (%1)</source>
        <translation>无法读取（%1）</translation>
    </message>
    <message>
        <source>the first line is not &quot;MAX7456&quot;</source>
        <translation>第一行不是“MAX7456”</translation>
    </message>
    <message>
        <source>the line is not eight binary digits</source>
        <translation>该行不是八位二进制数字</translation>
    </message>
    <message>
        <source>the file ends here; a font has %1 lines</source>
        <translation>文件在此结束；字库应有 %1 行</translation>
    </message>
    <message>
        <source>more than %1 lines</source>
        <translation>超过 %1 行</translation>
    </message>
    <message>
        <source>not a PNG picture, or a damaged one</source>
        <translation>不是 PNG 图片，或图片已损坏</translation>
    </message>
    <message>
        <source>the picture is %1 x %2 pixels; a font sheet is %3</source>
        <translation>图片为 %1 x %2 像素；字库图应为 %3</translation>
    </message>
    <message>
        <source>cannot be written (%1)</source>
        <translation>无法写入（%1）</translation>
    </message>
    <message>
        <source>%1, line %2: %3</source>
        <translation>%1，第 %2 行：%3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 x %2 pixels, or that size times a whole number from 2 to %3 (%4 x %5 to %6 x %7)</source>
        <translation>%1 x %2 像素，或其 2 到 %3 的整数倍（%4 x %5 至 %6 x %7）</translation>
    </message>
</context>
<context>
    <name>FontGridWidget</name>
    <message>
        <source>Character %1 (0x%2)</source>
        <translation>字符 %1 (0x%2)</translation>
    </message>
</context>
<context>
    <name>SerialPortSetup</name>
    <message>
        <source>no such port</source>
        <translation>没有这个端口</translation>
    </message>
    <message>
        <source> (the device belongs to group &quot;%1&quot;: add your user to it and log in again)</source>
        <translation>（该设备属于用户组“%1”：请把您的用户加入该组并重新登录）</translation>
    </message>
    <message>
        <source>the device went away (end of file)</source>
        <translation>设备已断开（文件结束）</translation>
    </message>
</context>
<context>
    <name>VUZIVEVovadu</name>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>%1 went away: %2</source>
        <translation>%1 已断开：%2</translation>
    </message>
</context>
<context>
    <name>contentWidget</name>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The font %1 will not be remembered: the settings file %2 cannot be written.</source>
        <translation>下次启动时不会记住字库 %1：无法写入设置文件 %2。</translation>
    </message>
</context>
<context>
    <name>mainWidget</name>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>&lt;font color = &apos;black&apos;&gt;Please restart the application!&lt;/font&gt;</source>
        <translation>&lt;font color = &apos;black&apos;&gt;请重启应用程序!&lt;/font&gt;</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The language was not changed: the settings file %1 cannot be written.</source>
        <translation>语言未更改：无法写入设置文件 %1。</translation>
    </message>
    <message>
        <source>The port %1 will not be remembered: the settings file %2 cannot be written.</source>
        <translation>下次启动时不会记住端口 %1：无法写入设置文件 %2。</translation>
    </message>
</context>
<context>
    <name>statusWidget</name>
    <message>
        <source>               </source>
        <translation>               </translation>
    </message>
    <message>
        <source>Save Flash OK</source>
        <translation>保存Flash成功</translation>
    </message>
    <message>
        <source>Save Flash Error</source>
        <translation>保存Flash失败</translation>
    </message>
    <message>
        <source>Parameters Uploading...</source>
        <translation>参数上传中...</translation>
    </message>
    <message>
        <source>Parameters Uploaded</source>
        <translation>参数已上传</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Unconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>已断开</translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 无应答</translation>
    </message>
    <message>
        <source>No answer from the module on %1. Usual causes: the wrong port is chosen, the module is not powered, or another program holds the port.</source>
        <translation>%1 上的模块没有应答。常见原因：选错了端口、模块未通电，或端口被其他程序占用。</translation>
    </message>
</context>
<context>
    <name>titleWidget</name>
    <message>
        <source>    QOR-OSD    </source>
        <translation>    QOR-OSD    </translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>反馈</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>toolWidget</name>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>设备：%1</translation>
    </message>
    <message>
        <source>Maker: %1</source>
        <translation>制造商：%1</translation>
    </message>
    <message>
        <source>Product: %1</source>
        <translation>产品：%1</translation>
    </message>
    <message>
        <source>Serial number: %1</source>
        <translation>序列号：%1</translation>
    </message>
</context>
<context>
    <name>updatesettingpage</name>
    <message>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>Device Type:</source>
        <translation>设备类型：</translation>
    </message>
    <message>
        <source>----------------------</source>
        <translation>----------------------</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>固件</translation>
    </message>
    <message>
        <source>Current version:</source>
        <translation>当前版本：</translation>
    </message>
    <message>
        <source>-----------------</source>
        <translation>-----------------</translation>
    </message>
    <message>
        <source>No updates</source>
        <translation>没有更新</translation>
    </message>
    <message>
        <source>Open Firmware</source>
        <translation>打开固件</translation>
    </message>
    <message>
        <source>Start Upgrade</source>
        <translation>开始升级</translation>
    </message>
    <message>
        <source>Software Info</source>
        <translation>软件信息</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation>软件版本：</translation>
    </message>
    <message>
        <source>Update Online</source>
        <translation>在线更新</translation>
    </message>
    <message>
        <source>Copyright (C) VORLANE. All rights reserved.</source>
        <translation>版权所有 (C) VORLANE。保留所有权利。</translation>
    </message>
    <message>
        <source>Online Upgrade</source>
        <translation>在线升级</translation>
    </message>
    <message>
        <source>Firmware File(*.osdf)</source>
        <translation>固件文件(*.osdf)</translation>
    </message>
    <message>
        <source>Firmware File: </source>
        <translation>固件文件：</translation>
    </message>
    <message>
        <source>Firmware not exist!</source>
        <translation>固件文件不存在！</translation>
    </message>
    <message>
        <source>Port name error! Make sure you have select right port!</source>
        <translation>端口名称错误！请确认选择了正确的端口！</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>New firmware available!</source>
        <translation>有新固件可用！</translation>
    </message>
    <message>
        <source>No Update</source>
        <translation>无更新</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>COM%1 open OK</source>
        <translation>COM%1 打开成功</translation>
    </message>
    <message>
        <source>COM%1 open error</source>
        <translation>COM%1 打开失败</translation>
    </message>
    <message>
        <source>COM%1 port error</source>
        <translation>COM%1 端口错误</translation>
    </message>
    <message>
        <source>Version Error</source>
        <translation>版本错误</translation>
    </message>
    <message>
        <source>Send Check Error</source>
        <translation>发送校验错误</translation>
    </message>
    <message>
        <source>Recv Check Error</source>
        <translation>接收校验错误</translation>
    </message>
    <message>
        <source>Timeout Error</source>
        <translation>超时错误</translation>
    </message>
    <message>
        <source>File Error</source>
        <translation>文件错误</translation>
    </message>
    <message>
        <source>File open OK</source>
        <translation>文件打开成功</translation>
    </message>
    <message>
        <source>File Open Error</source>
        <translation>文件打开失败</translation>
    </message>
    <message>
        <source>Erase Error</source>
        <translation>擦除错误</translation>
    </message>
    <message>
        <source>File Size Error</source>
        <translation>文件大小错误</translation>
    </message>
    <message>
        <source>Length Error</source>
        <translation>长度错误</translation>
    </message>
    <message>
        <source>Upgrading now, please wait...</source>
        <translation>正在升级，请稍候...</translation>
    </message>
    <message>
        <source>Upgraded OK</source>
        <translation>升级成功</translation>
    </message>
    <message>
        <source>Address Error</source>
        <translation>地址错误</translation>
    </message>
    <message>
        <source>Flash Error</source>
        <translation>烧写错误</translation>
    </message>
    <message>
        <source>Head Error</source>
        <translation>程序头错误</translation>
    </message>
    <message>
        <source>Go to App Error</source>
        <translation>跳转应用程序错误</translation>
    </message>
    <message>
        <source>Device Error, please check module connection</source>
        <translation>设备错误，请检查模块连接</translation>
    </message>
    <message>
        <source>State Error</source>
        <translation>状态错误</translation>
    </message>
    <message>
        <source>Upgrade Progress: %1%</source>
        <translation>升级进度：%1%</translation>
    </message>
</context>
</TS>
