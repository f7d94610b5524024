<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>GLFtpObject</name>
    <message>
        <source>yyyyMMddhhmmss</source>
        <translation>yyyyMMddhhmmss</translation>
    </message>
</context>
<context>
    <name>GLMainWidget</name>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
</context>
<context>
    <name>GLUploadStatus</name>
    <message>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Being submitted, please wait...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;正在提交，请稍候……&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#ff0000;&quot;&gt;Submit error, please check your network, try again later...&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#ff0000;&quot;&gt;提交失败，请检查您的网络，稍后再试……&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;Your problem has submitted sucessfully! &lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;We will find a solution as quickly as possible.&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;您的问题已成功提交！&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;我们会尽快找到解决办法。&lt;/span&gt;&lt;/p&gt;&lt;p align=&quot;center&quot; style=&quot;margin:0px;&quot;&gt;&lt;span style=&quot;font-size:12pt; font-weight:600; color:#00007f;&quot;&gt;&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Connecting to the server failed: %1</source>
        <translation>连接服务器失败：%1</translation>
    </message>
    <message>
        <source>Login failed: %1</source>
        <translation>登录失败：%1</translation>
    </message>
    <message>
        <source>Storing a file failed: %1</source>
        <translation>保存文件失败：%1</translation>
    </message>
    <message>
        <source>Creating the folder failed: %1</source>
        <translation>创建文件夹失败：%1</translation>
    </message>
    <message>
        <source>The server stopped answering.</source>
        <translation>服务器没有响应。</translation>
    </message>
    <message>
        <source>What was already stored on the server has been removed.</source>
        <translation>已经上传到服务器的内容已删除。</translation>
    </message>
    <message>
        <source>What was already stored could not be removed from the server: %1</source>
        <translation>已经上传到服务器的内容未能删除：%1</translation>
    </message>
</context>
<context>
    <name>GLUserFeedbackClient</name>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600; color:#00007f;&quot;&gt;Do you have any questions or suggestions want to say to us?&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt; font-weight:600; color:#00007f;&quot;&gt;您有什么问题或建议想告诉我们吗？&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>QQ</source>
        <translation>QQ</translation>
    </message>
    <message>
        <source>MSN</source>
        <translation>MSN</translation>
    </message>
    <message>
        <source>Tel</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>电子邮件</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Add Pictures</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#00007f;&quot;&gt;Your Contact:&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-weight:600; color:#00007f;&quot;&gt;联系方式：&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#878787;&quot;&gt;Please leave the contact information to help us quickly locate the reason of your promblem.&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; color:#878787;&quot;&gt;请留下您的联系方式，以便我们尽快找到问题的原因。&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Each picture size must less than 1M bytes!</source>
        <translation>每张图片不能超过 1M 字节！</translation>
    </message>
    <message>
        <source>File size must less than 5M bytes!</source>
        <translation>文件总大小不能超过 5M 字节！</translation>
    </message>
    <message>
        <source>This file has been added!</source>
        <translation>该文件已经添加过了！</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Only support uploading 3 pictures!</source>
        <translation>最多只能上传 3 张图片！</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>打开图片</translation>
    </message>
    <message>
        <source>Image Files(*.jpg *.png *.gif *.bmp)</source>
        <translation>图片文件(*.jpg *.png *.gif *.bmp)</translation>
    </message>
    <message>
        <source>Only support uploading 3 attachments!</source>
        <translation>最多只能上传 3 个附件！</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Cannot attach %1: it is not a regular file.</source>
        <translation>无法添加 %1：它不是普通文件。</translation>
    </message>
    <message>
        <source>Cannot find the file %1.</source>
        <translation>找不到文件 %1。</translation>
    </message>
    <message>
        <source>Cannot read the file %1.</source>
        <translation>无法读取文件 %1。</translation>
    </message>
    <message>
        <source>The file %1 changed while it was being checked. Please submit again.</source>
        <translation>文件 %1 在检查时发生了变化，请重新提交。</translation>
    </message>
    <message>
        <source>Write your question or suggestion first</source>
        <translation>请先写下问题或建议</translation>
    </message>
    <message>
        <source>Add a contact so we can answer you</source>
        <translation>请留下联系方式，以便我们答复您</translation>
    </message>
    <message>
        <source>Attach diagnostics</source>
        <translation>附加诊断信息</translation>
    </message>
    <message>
        <source>Waiting for the diagnostics</source>
        <translation>正在等待诊断信息</translation>
    </message>
    <message>
        <source>Asking overlaydesk for its diagnostics...</source>
        <translation>正在向 overlaydesk 索取诊断信息...</translation>
    </message>
    <message>
        <source>overlaydesk is not running: start it, then tick the box again.</source>
        <translation>overlaydesk 没有运行：请先启动它，再勾选此项。</translation>
    </message>
    <message>
        <source>The diagnostics channel belongs to another user: nothing was attached.</source>
        <translation>诊断通道属于另一个用户：未附加任何内容。</translation>
    </message>
    <message>
        <source>overlaydesk did not send its diagnostics in time. Tick the box again to retry.</source>
        <translation>overlaydesk 未能及时发送诊断信息。请重新勾选此项重试。</translation>
    </message>
    <message>
        <source>overlaydesk's diagnostics are larger than 4 MB: nothing was attached.</source>
        <translation>overlaydesk 的诊断信息超过 4 MB：未附加任何内容。</translation>
    </message>
    <message>
        <source>What came back was not a diagnostics archive: nothing was attached.</source>
        <translation>收到的内容不是诊断归档：未附加任何内容。</translation>
    </message>
    <message>
        <source>overlaydesk could not make its diagnostics: %1</source>
        <translation>overlaydesk 无法生成诊断信息：%1</translation>
    </message>
    <message>
        <source>The connection to overlaydesk broke off. Tick the box again to retry.</source>
        <translation>与 overlaydesk 的连接中断了。请重新勾选此项重试。</translation>
    </message>
</context>
</TS>
