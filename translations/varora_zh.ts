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
    <message>
        <source>Connect to the module first</source>
        <translation>请先连接模块</translation>
    </message>
    <message>
        <source>Satellite count alarm</source>
        <translation>卫星数报警</translation>
    </message>
    <message>
        <source>Voltage alarm</source>
        <translation>电压报警</translation>
    </message>
    <message>
        <source>Distance alarm</source>
        <translation>距离报警</translation>
    </message>
    <message>
        <source>Minimum altitude alarm</source>
        <translation>最低高度报警</translation>
    </message>
    <message>
        <source>Maximum altitude alarm</source>
        <translation>最高高度报警</translation>
    </message>
    <message>
        <source>Preview of the OSD layout</source>
        <translation>OSD 布局预览</translation>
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
    <message>
        <source>The description names more than one firmware file, size or sha256.</source>
        <translation>更新描述中列出了不止一个固件文件、大小或 sha256。</translation>
    </message>
    <message>
        <source>%1 is not a regular file and is not replaced: move it away and download again.</source>
        <translation>%1 不是普通文件，不会被替换：请将其移走后重新下载。</translation>
    </message>
    <message>
        <source>There is no folder for downloads (HOME is not set).</source>
        <translation>没有用于下载的文件夹（未设置 HOME）。</translation>
    </message>
</context>
<context>
    <name>DiagnosticsArchive</name>
    <message>
        <source>Nothing to save: tick at least one part.</source>
        <translation>没有可保存的内容：请至少勾选一项。</translation>
    </message>
    <message>
        <source>%1 exists and is not a regular file. Choose another name.</source>
        <translation>%1 已存在且不是普通文件。请换一个文件名。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>The archive would be larger than %1 bytes. Leave out a part and save again.</source>
        <translation>压缩包将超过 %1 字节。请去掉一项后重新保存。</translation>
    </message>
    <message>
        <source>Cannot make the archive: %1</source>
        <translation>无法生成压缩包：%1</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
</context>
<context>
    <name>DiagnosticsChannel</name>
    <message>
        <source>Another program already answers on %1.</source>
        <translation>另一个程序已在 %1 上应答。</translation>
    </message>
    <message>
        <source>overlaydesk is answering other requests; try again.</source>
        <translation>overlaydesk 正在处理其他请求，请稍后重试。</translation>
    </message>
    <message>
        <source>overlaydesk made no archive.</source>
        <translation>overlaydesk 未生成压缩包。</translation>
    </message>
    <message>
        <source>The archive is larger than %1 bytes.</source>
        <translation>压缩包超过 %1 字节。</translation>
    </message>
</context>
<context>
    <name>DiagnosticsSources</name>
    <message>
        <source>Versions of the suite, Qt and the system</source>
        <translation>软件套件、Qt 和系统的版本</translation>
    </message>
    <message>
        <source>Serial ports, with their USB maker, product and serial number</source>
        <translation>串口及其 USB 制造商、产品和序列号</translation>
    </message>
    <message>
        <source>Port check of the chosen port</source>
        <translation>所选端口的端口检查</translation>
    </message>
    <message>
        <source>Settings (sys.ini)</source>
        <translation>设置（sys.ini）</translation>
    </message>
    <message>
        <source>What the link sent and received lately</source>
        <translation>连接最近发送和接收的数据</translation>
    </message>
    <message>
        <source>The last firmware upgrade&apos;s exchanges</source>
        <translation>上次固件升级的通信记录</translation>
    </message>
    <message>
        <source>The last firmware upgrade&apos;s log</source>
        <translation>上次固件升级的日志</translation>
    </message>
    <message>
        <source>Status bar texts since the program started</source>
        <translation>程序启动以来的状态栏信息</translation>
    </message>
</context>
<context>
    <name>DiagnosticsWindow</name>
    <message>
        <source>Save diagnostics</source>
        <translation>保存诊断信息</translation>
    </message>
    <message>
        <source>The archive holds these files, as plain text anyone can open and read. Untick what you do not want to send.</source>
        <translation>压缩包包含以下文件，均为任何人都能打开阅读的纯文本。不想发送的内容请取消勾选。</translation>
    </message>
    <message>
        <source>%1 (cut to fit the archive)</source>
        <translation>%1（已截短以符合压缩包大小）</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>保存...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Nothing is ticked: tick at least one part to save.</source>
        <translation>未勾选任何项：请至少勾选一项再保存。</translation>
    </message>
    <message>
        <source>In the archive: %1 of %2 parts, %3 before compression.</source>
        <translation>压缩包内容：%2 项中的 %1 项，压缩前 %3。</translation>
    </message>
    <message>
        <source>Compressed tar archives (*.tar.gz);;Zip archives (*.zip)</source>
        <translation>tar 压缩包 (*.tar.gz);;Zip 压缩包 (*.zip)</translation>
    </message>
    <message>
        <source>Saved %1 (%2).</source>
        <translation>已保存 %1（%2）。</translation>
    </message>
    <message>
        <source>Not saved. %1</source>
        <translation>未保存。%1</translation>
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
    <message>
        <source>The character pointed at, enlarged</source>
        <translation>鼠标所指字符（放大）</translation>
    </message>
    <message>
        <source>The characters of the chosen font</source>
        <translation>所选字库的字符</translation>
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
    <message>
        <source>not a regular file; only a new or a regular file is written</source>
        <translation>不是普通文件；只写入新文件或普通文件</translation>
    </message>
    <message>
        <source>the file being read; write to another file</source>
        <translation>这是正在读取的文件；请写入另一个文件</translation>
    </message>
    <message>
        <source>the encoder failed</source>
        <translation>编码失败</translation>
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
    <name>PortCheck</name>
    <message>
        <source>There is no device %1: the adapter is not plugged in, or a program took it away from its serial driver. The system&apos;s last messages tell which (look for the adapter&apos;s name):</source>
        <translation>设备 %1 不存在：转接器没有插好，或者某个程序把它从串口驱动手中夺走了。系统最近的消息会说明是哪种情况（查找转接器的名称）：</translation>
    </message>
    <message>
        <source>%1 is not a serial device: choose the port of the module&apos;s USB adapter.</source>
        <translation>%1 不是串口设备：请选择模块 USB 转接器的端口。</translation>
    </message>
    <message>
        <source>Nothing on this computer keeps %1 from working. If the module still does not answer, check that it is powered, that the cable carries data, and that this is the module&apos;s port.</source>
        <translation>本机上没有发现妨碍 %1 工作的因素。如果模块仍然没有应答，请检查模块是否通电、数据线能否传输数据，以及这是否是模块的端口。</translation>
    </message>
    <message>
        <source>The port check knows Linux systems only.</source>
        <translation>端口检查只适用于 Linux 系统。</translation>
    </message>
    <message>
        <source>You are a member of the group &quot;%1&quot;, which may use %2, but this session started before you joined it. Log out and in again (or restart the computer) so that it counts.</source>
        <translation>你已是可以使用 %2 的用户组“%1”的成员，但本次登录早于加入该组。请注销后重新登录（或重启电脑）使其生效。</translation>
    </message>
    <message>
        <source>You may not use %1: only the group &quot;%2&quot; may read and write it, and you are not a member. Join it with the command below, then log out and in again.</source>
        <translation>你无权使用 %1：只有用户组“%2”可以读写它，而你不是该组成员。请用下面的命令加入该组，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>it belongs to user %1 and group %2 with mode %3</source>
        <translation>它属于用户 %1 和用户组 %2，权限为 %3</translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. Use the port as its owner, or ask the one who made it to share it.</source>
        <translation>没有任何用户组可以使用 %1（%2），因此加入用户组也无济于事。请以其所有者的身份使用该端口，或请创建它的人与你共享。</translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. The command below gives the device to the group &quot;%3&quot; whenever it appears and adds you to that group; then log out and in again.</source>
        <translation>没有任何用户组可以使用 %1（%2），因此加入用户组也无济于事。下面的命令让该设备每次出现时都归用户组“%3”所有，并把你加入该组；然后请注销并重新登录。</translation>
    </message>
    <message>
        <source>The program &quot;%1&quot; (process %2) has %3 open, so the module&apos;s answers go to it or the port cannot be opened. Close that program, or end it with the command below.</source>
        <translation>程序“%1”（进程 %2）打开了 %3，因此模块的应答会被它收走，或者端口无法打开。请关闭该程序，或用下面的命令结束它。</translation>
    </message>
    <message>
        <source>Not every program could be looked at, so another program may still hold %1. The command below lists every program that has it open.</source>
        <translation>未能检查所有程序，因此可能仍有其他程序占用 %1。下面的命令会列出所有打开它的程序。</translation>
    </message>
    <message>
        <source>USB-serial adapter</source>
        <translation>USB 转串口转接器</translation>
    </message>
    <message>
        <source>The braille display service brltty (process %1) takes adapters like the %2 (USB id %3) plugged in here away from their serial driver: the port then vanishes or cannot be opened. If you use no braille display, remove the service with the command below, then unplug the adapter and plug it in again.</source>
        <translation>盲文显示器服务 brltty（进程 %1）会把本机插着的 %2（USB 标识 %3）这类转接器从串口驱动手中夺走：端口随之消失或无法打开。如果你不使用盲文显示器，请用下面的命令卸载该服务，然后拔下转接器再重新插上。</translation>
    </message>
    <message>
        <source>The braille display service brltty (process %1) is running: when a USB-serial adapter with a chip it knows (FTDI FT232R, Silicon Labs CP210x, WCH CH340) is plugged in, it takes the adapter away from its serial driver. If you use no braille display, remove the service with the command below.</source>
        <translation>盲文显示器服务 brltty（进程 %1）正在运行：插入带有它认识的芯片（FTDI FT232R、Silicon Labs CP210x、WCH CH340）的 USB 转串口转接器时，它会把转接器从串口驱动手中夺走。如果你不使用盲文显示器，请用下面的命令卸载该服务。</translation>
    </message>
    <message>
        <source>The modem manager ModemManager (process %1) may probe new serial ports for a modem: for some seconds after the adapter is plugged in it holds the port and sends modem commands to the module. The command below tells it to leave this adapter (USB id %2) alone; unplug the adapter and plug it in again afterwards.</source>
        <translation>调制解调器管理服务 ModemManager（进程 %1）可能会探测新出现的串口是否为调制解调器：转接器插入后的几秒内，它会占用端口并向模块发送调制解调器命令。下面的命令让它不再理会这个转接器（USB 标识 %2）；之后请拔下转接器再重新插上。</translation>
    </message>
    <message>
        <source>The modem manager ModemManager (process %1) may probe new serial ports for a modem: for some seconds after an adapter is plugged in it holds the port and sends modem commands to the module. If you use no mobile-broadband modem, turn it off with the command below.</source>
        <translation>调制解调器管理服务 ModemManager（进程 %1）可能会探测新出现的串口是否为调制解调器：转接器插入后的几秒内，它会占用端口并向模块发送调制解调器命令。如果你不使用移动宽带调制解调器，请用下面的命令关闭它。</translation>
    </message>
    <message>
        <source>The FTDI adapter of /dev/%1 holds back what the module sends for up to %2 ms (its latency timer), and a firmware upgrade waits for that on every block. The command below sets it to 1 ms now and, through a rule, whenever an FTDI adapter is plugged in.</source>
        <translation>/dev/%1 的 FTDI 转接器会把模块发来的数据最多扣留 %2 毫秒（它的延迟计时器），固件升级的每个数据块都要为此等待。下面的命令立即把它设为 1 毫秒，并通过一条规则让以后插入的 FTDI 转接器也是如此。</translation>
    </message>
    <message>
        <source>No group may use %1 (%2), so joining a group would not help. The command below gives the device to the group &quot;%3&quot;, which you are in, whenever it appears.</source>
        <translation>没有任何用户组可以使用 %1（%2），因此加入用户组也无济于事。下面的命令让该设备每次出现时都归你所在的用户组“%3”所有。</translation>
    </message>
</context>
<context>
    <name>PortCheckWindow</name>
    <message>
        <source>Port check</source>
        <translation>端口检查</translation>
    </message>
    <message>
        <source>The check changes nothing on this computer: a command runs only when you paste it into a terminal. Run it, then press &quot;Check again&quot;.</source>
        <translation>检查不会改动这台电脑上的任何东西：命令只有在你把它粘贴到终端中时才会运行。运行之后，请按“再次检查”。</translation>
    </message>
    <message>
        <source>Check again</source>
        <translation>再次检查</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No serial port is chosen: plug in the module&apos;s USB adapter and choose its port in the tool bar.</source>
        <translation>没有选择串口：请插入模块的 USB 转接器，并在工具栏中选择它的端口。</translation>
    </message>
    <message>
        <source>Port check of %1 (%2)</source>
        <translation>端口检查：%1（%2）</translation>
    </message>
    <message>
        <source>Blocks the port</source>
        <translation>阻碍端口</translation>
    </message>
    <message>
        <source>Slows or disturbs the port</source>
        <translation>拖慢或干扰端口</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>已复制</translation>
    </message>
</context>
<context>
    <name>SerialLinkPort</name>
    <message>
        <source> (the device belongs to group &quot;%1&quot;: add your user to it and log in again)</source>
        <translation>（该设备属于用户组“%1”：请把您的用户加入该组并重新登录）</translation>
    </message>
</context>
<context>
    <name>SerialPortSetup</name>
    <message>
        <source>no such port</source>
        <translation>没有这个端口</translation>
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
    <message>
        <source>The font %1 will not be remembered: there is no folder for the settings (HOME is not set).</source>
        <translation>不会记住字体 %1：没有用于保存设置的文件夹（未设置 HOME）。</translation>
    </message>
</context>
<context>
    <name>mainWidget</name>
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
    <message>
        <source>The port %1 will not be remembered: there is no folder for the settings (HOME is not set).</source>
        <translation>不会记住端口 %1：没有用于保存设置的文件夹（未设置 HOME）。</translation>
    </message>
    <message>
        <source>The language was not changed: there is no folder for the settings (HOME is not set).</source>
        <translation>语言未更改：没有用于保存设置的文件夹（未设置 HOME）。</translation>
    </message>
    <message>
        <source>Save diagnostics...</source>
        <translation>保存诊断信息...</translation>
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
    <message>
        <source>Port check...</source>
        <translation>端口检查...</translation>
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
    <message>
        <source>Refresh the port list</source>
        <translation>刷新端口列表</translation>
    </message>
    <message>
        <source>Serial port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>页面</translation>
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
    <message>
        <source>Cannot check for updates: %1</source>
        <translation>无法检查更新：%1</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The updater beside this program did not start. Install a newer copy by hand.</source>
        <translation>本程序旁的更新程序未能启动。请手动安装更新的版本。</translation>
    </message>
    <message>
        <source>This copy was installed as a package: update it with the system&apos;s package manager, for example &quot;sudo apt update &amp;&amp; sudo apt install --only-upgrade overlaydesk&quot;.</source>
        <translation>此副本是以软件包方式安装的：请用系统的软件包管理器更新，例如 &quot;sudo apt update &amp;&amp; sudo apt install --only-upgrade overlaydesk&quot;。</translation>
    </message>
    <message>
        <source>This copy runs from %1 and has no updater beside it: update it with a newer build (fetch the newer sources and build again) or by installing the newer package.</source>
        <translation>此副本从 %1 运行，旁边没有更新程序：请用更新的构建来更新它（获取更新的源代码并重新构建），或安装更新的软件包。</translation>
    </message>
    <message>
        <source>Save diagnostics...</source>
        <translation>保存诊断信息...</translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>The settings file %1 was larger than %2 bytes and is kept as %3; the default settings are used.</source>
        <translation>设置文件 %1 大于 %2 字节，已另存为 %3；现使用默认设置。</translation>
    </message>
    <message>
        <source>The settings file %1 is larger than %2 bytes and cannot be moved aside (%3): the default settings are used and no setting is kept. Move the file away.</source>
        <translation>设置文件 %1 大于 %2 字节且无法移开（%3）：现使用默认设置，任何设置都不会保存。请移走该文件。</translation>
    </message>
    <message>
        <source>The settings file %1 is not a regular file: the default settings are used and no setting is kept. Remove it.</source>
        <translation>设置文件 %1 不是普通文件：现使用默认设置，任何设置都不会保存。请删除它。</translation>
    </message>
    <message>
        <source>There is no folder for the settings (HOME is not set): the default settings are used and no setting is kept.</source>
        <translation>没有用于保存设置的文件夹（未设置 HOME）：现使用默认设置，任何设置都不会保存。</translation>
    </message>
</context>
<context>
    <name>ShownValuesState</name>
    <message>
        <source>Not connected: no values were read from the module yet. Changes made now are not sent: the module&apos;s values replace them when it connects.</source>
        <translation>未连接：尚未从模块读取任何数值。现在所做的修改不会发送：连接后将以模块的数值替换。</translation>
    </message>
    <message>
        <source>Not connected: the values shown are from the last connection. Changes made now are not sent: the module&apos;s values replace them when it connects.</source>
        <translation>未连接：显示的是上次连接时的数值。现在所做的修改不会发送：连接后将以模块的数值替换。</translation>
    </message>
    <message>
        <source>The changes made while not connected were discarded: the page shows the module&apos;s values.</source>
        <translation>未连接时所做的修改已舍弃：本页显示的是模块的数值。</translation>
    </message>
</context>
<context>
    <name>FontUploadProgress</name>
    <message>
        <source>Uploading the font: %1 of %2 characters</source>
        <translation>正在上传字库：%1 / %2 个字符</translation>
    </message>
    <message>
        <source>Font uploaded: all %1 characters.</source>
        <translation>字库上传完成：共 %1 个字符。</translation>
    </message>
    <message>
        <source>Font not uploaded: the font file cannot be opened.</source>
        <translation>字库未上传：无法打开字库文件。</translation>
    </message>
    <message>
        <source>Font not uploaded: the font file does not begin with MAX7456.</source>
        <translation>字库未上传：字库文件不是以 MAX7456 开头。</translation>
    </message>
    <message>
        <source>Upload failed: the module refused character %1. Upload the font again.</source>
        <translation>上传失败：模块拒绝了字符 %1。请重新上传字库。</translation>
    </message>
    <message>
        <source>Upload failed: no answer for character %1. Check the connection, then upload the font again.</source>
        <translation>上传失败：字符 %1 没有应答。请检查连接，然后重新上传字库。</translation>
    </message>
    <message>
        <source>Upload stopped: the module was disconnected at character %1. Connect, then upload the font again.</source>
        <translation>上传中止：发送字符 %1 时模块断开连接。请连接后重新上传字库。</translation>
    </message>
    <message>
        <source>Upload stopped at character %1.</source>
        <translation>上传在字符 %1 处中止。</translation>
    </message>
</context>
<context>
    <name>FontUploadView</name>
    <message>
        <source>Font upload</source>
        <translation>字库上传</translation>
    </message>
</context>
<context>
    <name>LanguageTexts</name>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>You have open a program!</source>
        <translation>程序已在运行。</translation>
    </message>
</context>
<context>
    <name>FirmwareFile</name>
    <message>
        <source>cannot be read: %1</source>
        <translation>无法读取：%1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>%1 bytes: a firmware body is at most 4 GiB</source>
        <translation>%1 字节：固件主体最大为 4 GiB</translation>
    </message>
    <message>
        <source>%1 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units</source>
        <translation>%1 字节：固件文件应由 4 字节的文件头和若干完整的 16 字节单元组成的主体构成</translation>
    </message>
</context>
<context>
    <name>UpgradeProgress</name>
    <message>
        <source>Connecting to the bootloader… %1 s</source>
        <translation>正在连接引导程序… %1 秒</translation>
    </message>
    <message>
        <source>Checking the firmware with the module…</source>
        <translation>正在与模块核对固件…</translation>
    </message>
    <message>
        <source>Erasing: %1 s of at most %2 s</source>
        <translation>正在擦除：已用 %1 秒，最长 %2 秒</translation>
    </message>
    <message>
        <source>%1% · writing block %2 of %3</source>
        <translation>%1% · 正在写入第 %2 块，共 %3 块</translation>
    </message>
    <message>
        <source>100% · starting the new firmware</source>
        <translation>100% · 正在启动新固件</translation>
    </message>
    <message>
        <source>100% · upgraded</source>
        <translation>100% · 升级完成</translation>
    </message>
    <message>
        <source>%1% · failed</source>
        <translation>%1% · 失败</translation>
    </message>
    <message>
        <source>%1% · stopped</source>
        <translation>%1% · 已停止</translation>
    </message>
    <message>
        <source>Upgraded to %1.</source>
        <translation>已升级到 %1。</translation>
    </message>
    <message>
        <source>Upgraded. Connect to the module to read its new version.</source>
        <translation>升级完成。请连接模块以读取其新版本。</translation>
    </message>
    <message>
        <source>Upgrade stopped</source>
        <translation>升级已停止</translation>
    </message>
    <message>
        <source>Upgrade failed: %1</source>
        <translation>升级失败：%1</translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1。%2</translation>
    </message>
    <message>
        <source>no firmware file is chosen, or it does not exist</source>
        <translation>未选择固件文件，或文件不存在</translation>
    </message>
    <message>
        <source>the firmware file is refused (%1)</source>
        <translation>固件文件被拒绝（%1）</translation>
    </message>
    <message>
        <source>no COM port is chosen</source>
        <translation>未选择 COM 端口</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>COM%1 could not be opened</source>
        <translation>无法打开 COM%1</translation>
    </message>
    <message>
        <source>the port failed</source>
        <translation>端口出错</translation>
    </message>
    <message>
        <source>the module gave an answer this step does not expect</source>
        <translation>模块给出了此步骤不应有的应答</translation>
    </message>
    <message>
        <source>the bootloader is version %1, this program needs %2</source>
        <translation>引导程序版本为 %1，本程序需要 %2</translation>
    </message>
    <message>
        <source>the module stopped answering</source>
        <translation>模块不再应答</translation>
    </message>
    <message>
        <source>the module reported a device error</source>
        <translation>模块报告设备错误</translation>
    </message>
    <message>
        <source>the module could not erase its flash</source>
        <translation>模块无法擦除闪存</translation>
    </message>
    <message>
        <source>the module refused the firmware&apos;s size</source>
        <translation>模块拒绝了固件的大小</translation>
    </message>
    <message>
        <source>the module refused a frame&apos;s length</source>
        <translation>模块拒绝了数据帧的长度</translation>
    </message>
    <message>
        <source>the module refused an address</source>
        <translation>模块拒绝了一个地址</translation>
    </message>
    <message>
        <source>the module could not write its flash</source>
        <translation>模块无法写入闪存</translation>
    </message>
    <message>
        <source>the module could not write the application head</source>
        <translation>模块无法写入应用程序头</translation>
    </message>
    <message>
        <source>the module reported an error</source>
        <translation>模块报告错误</translation>
    </message>
    <message>
        <source>the module was not ready for this step</source>
        <translation>模块尚未准备好执行此步骤</translation>
    </message>
    <message>
        <source>the run ended before it was done</source>
        <translation>升级过程未完成即已结束</translation>
    </message>
    <message>
        <source>while connecting to the bootloader</source>
        <translation>（连接引导程序时）</translation>
    </message>
    <message>
        <source>while checking the firmware with the module</source>
        <translation>（与模块核对固件时）</translation>
    </message>
    <message>
        <source>while erasing the flash</source>
        <translation>（擦除闪存时）</translation>
    </message>
    <message>
        <source>while writing block %1 of %2</source>
        <translation>（写入第 %1 块，共 %2 块时）</translation>
    </message>
    <message>
        <source>while starting the new firmware</source>
        <translation>（启动新固件时）</translation>
    </message>
    <message>
        <source>The module still runs its earlier firmware.</source>
        <translation>模块仍在运行原来的固件。</translation>
    </message>
    <message>
        <source>The module still runs %1.</source>
        <translation>模块仍在运行 %1。</translation>
    </message>
    <message>
        <source>Nothing was erased: the module still holds its earlier firmware; power it off and on if it stays in its bootloader.</source>
        <translation>没有擦除任何内容：模块仍保有原来的固件；如果它停留在引导程序中，请断电后重新上电。</translation>
    </message>
    <message>
        <source>Nothing was erased: the module still holds %1; power it off and on if it stays in its bootloader.</source>
        <translation>没有擦除任何内容：模块仍保有 %1；如果它停留在引导程序中，请断电后重新上电。</translation>
    </message>
    <message>
        <source>The module is left in its bootloader with its firmware erased or incomplete: start the upgrade again.</source>
        <translation>模块停留在引导程序中，其固件已被擦除或不完整：请重新开始升级。</translation>
    </message>
    <message>
        <source>The new firmware is written, but the module did not confirm that it started it: power the module off and on.</source>
        <translation>新固件已写入，但模块没有确认已启动它：请将模块断电后重新上电。</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>what happened, then at which step</comment>
        <translation>%1%2</translation>
    </message>
</context>
<context>
    <name>OnlineCheck</name>
    <message>
        <source>the description arrived cut short</source>
        <translation>更新描述下载不完整</translation>
    </message>
    <message>
        <source>the server&apos;s answer is not this module&apos;s update description</source>
        <translation>服务器的应答不是本模块的更新描述</translation>
    </message>
    <message>
        <source>the description&apos;s sha256 is not 64 hexadecimal digits</source>
        <translation>更新描述中的 sha256 不是 64 位十六进制数字</translation>
    </message>
    <message>
        <source>the description names more than one firmware file, size or sha256</source>
        <translation>更新描述中列出了不止一个固件文件、大小或 sha256</translation>
    </message>
    <message>
        <source>the description does not name a firmware file of 1 to %1 bytes</source>
        <translation>更新描述没有给出大小在 1 到 %1 字节之间的固件文件</translation>
    </message>
    <message>
        <source>the answer is larger than %1 bytes</source>
        <translation>应答大于 %1 字节</translation>
    </message>
    <message>
        <source>the server answered %1 %2</source>
        <translation>服务器应答 %1 %2</translation>
    </message>
    <message>
        <source>the server did not answer in time</source>
        <translation>服务器未能及时应答</translation>
    </message>
</context>
</TS>
