<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>qz::qzprint::Cups</name>
    <message>
        <source>unknown error</source>
        <translation>原因不明のエラー</translation>
    </message>
    <message>
        <source>Cannot list the printers</source>
        <translation>プリンターの一覧を取得できません</translation>
    </message>
    <message>
        <source>%1 has no PPD</source>
        <translation>%1 には PPD がありません</translation>
    </message>
    <message>
        <source>Cannot get the PPD of %1</source>
        <translation>%1 の PPD を取得できません</translation>
    </message>
    <message>
        <source>%1: is a folder</source>
        <translation>%1: フォルダーです</translation>
    </message>
    <message>
        <source>%1: the file is empty</source>
        <translation>%1: ファイルが空です</translation>
    </message>
    <message>
        <source>The job was not accepted</source>
        <translation>ジョブが受け付けられませんでした</translation>
    </message>
    <message>
        <source>%1: read error</source>
        <translation>%1: 読み込みエラー</translation>
    </message>
    <message>
        <source>The document was not sent</source>
        <translation>書類を送信できませんでした</translation>
    </message>
    <message>
        <source>Cannot save the defaults: there is no printer %1</source>
        <translation>初期設定を保存できません: プリンター %1 がありません</translation>
    </message>
    <message>
        <source>Cannot save the defaults: %1</source>
        <translation>初期設定を保存できません: %1</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>取り消しました</translation>
    </message>
</context>
<context>
    <name>qz::qzprint::PrintWindow</name>
    <message>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>Letter</source>
        <translation>レター</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>リーガル</translation>
    </message>
    <message>
        <source>A3</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>A5</source>
        <translation>A5</translation>
    </message>
    <message>
        <source>pt</source>
        <translation>ポイント</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>in</source>
        <translation>インチ</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Printer:</source>
        <translation>プリンター:</translation>
    </message>
    <message>
        <source>Collated</source>
        <translation>部単位で印刷</translation>
    </message>
    <message>
        <source>Copies:</source>
        <translation>部数:</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Long-edge binding</source>
        <translation>長辺とじ</translation>
    </message>
    <message>
        <source>Short-edge binding</source>
        <translation>短辺とじ</translation>
    </message>
    <message>
        <source>Two-sided:</source>
        <translation>両面印刷:</translation>
    </message>
    <message>
        <source>Pages per sheet:</source>
        <translation>1枚あたりのページ数:</translation>
    </message>
    <message>
        <source>Paper size:</source>
        <translation>用紙サイズ:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>高さ:</translation>
    </message>
    <message>
        <source>Unit:</source>
        <translation>単位:</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定項目</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>設定値</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Save as Defaults for This Printer</source>
        <translation>このプリンターの初期設定として保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>There is no printer named %1.</source>
        <translation>%1 という名前のプリンターはありません。</translation>
    </message>
    <message>
        <source>%1; only the general settings are offered.</source>
        <translation>%1。基本設定のみ使用できます。</translation>
    </message>
    <message>
        <source>The PPD of %1 cannot be read (%2); only the general settings are offered.</source>
        <translation>%1 の PPD を読み込めません (%2)。基本設定のみ使用できます。</translation>
    </message>
    <message>
        <source>The plug-in %1 was not loaded: %2</source>
        <translation>プラグイン %1 を読み込めませんでした: %2</translation>
    </message>
    <message>
        <source>The pane %1 could not restore its settings.</source>
        <translation>パネル「%1」の設定を復元できませんでした。</translation>
    </message>
    <message>
        <source>Copies &amp; Pages</source>
        <translation>部数とページ</translation>
    </message>
    <message>
        <source>This pane has nothing to show.</source>
        <translation>このパネルに表示する項目はありません。</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>設定の概要</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>カスタムサイズ</translation>
    </message>
    <message>
        <source>%1 “%2”</source>
        <translation>%1「%2」</translation>
    </message>
    <message>
        <source>%1 cannot be chosen: it conflicts with %2.</source>
        <translation>%2 と同時に設定できないため、%1 は選択できません。</translation>
    </message>
    <message>
        <source> and </source>
        <translation>、</translation>
    </message>
    <message>
        <source>%1 cannot be chosen: it conflicts with the other settings.</source>
        <translation>ほかの設定と同時に設定できないため、%1 は選択できません。</translation>
    </message>
    <message>
        <source>%1 cannot be chosen on this printer.</source>
        <translation>このプリンターでは %1 は選択できません。</translation>
    </message>
    <message>
        <source>%1 to %2 %3</source>
        <translation>%1～%2 %3</translation>
    </message>
    <message>
        <source>A custom width of %1 %4 is not possible: this printer takes %2 to %3 %4.</source>
        <translation>カスタムサイズの幅 %1 %4 は指定できません。このプリンターで使用できる幅は %2～%3 %4 です。</translation>
    </message>
    <message>
        <source>A custom height of %1 %4 is not possible: this printer takes %2 to %3 %4.</source>
        <translation>カスタムサイズの高さ %1 %4 は指定できません。このプリンターで使用できる高さは %2～%3 %4 です。</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>部数</translation>
    </message>
    <message>
        <source>On</source>
        <translation>オン</translation>
    </message>
    <message>
        <source>Two-sided</source>
        <translation>両面印刷</translation>
    </message>
    <message>
        <source>Pages per sheet</source>
        <translation>1枚あたりのページ数</translation>
    </message>
    <message>
        <source>%1 (%2 × %3 %4)</source>
        <translation>%1 (%2 × %3 %4)</translation>
    </message>
    <message>
        <source>Paper size</source>
        <translation>用紙サイズ</translation>
    </message>
    <message>
        <source>There is no printer to print to.</source>
        <translation>印刷先のプリンターがありません。</translation>
    </message>
    <message>
        <source>Not printed: the %1 pane stopped the job.</source>
        <translation>印刷されませんでした: パネル「%1」がジョブを中止しました。</translation>
    </message>
    <message>
        <source>Not printed: %1</source>
        <translation>印刷されませんでした: %1</translation>
    </message>
    <message numerus="yes">
        <source>(%n earlier document(s) were sent.)</source>
        <translation>
            <numerusform>(先の %n 件の書類は送信済みです。)</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent to %1: job %2.</source>
        <translation>%1 に送信しました: ジョブ %2。</translation>
    </message>
    <message>
        <source>There is no printer to save defaults for.</source>
        <translation>初期設定を保存するプリンターがありません。</translation>
    </message>
    <message>
        <source>Saved as the defaults of %1 for every application.</source>
        <translation>%1 の初期設定として保存しました。すべてのアプリケーションの印刷に使われます。</translation>
    </message>
    <message>
        <source>Left out, since it would be stored in the clear: %1.</source>
        <translation>暗号化されずに保存されるため、次の項目は保存しませんでした: %1</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>カラー</translation>
    </message>
    <message>
        <source>Black and white</source>
        <translation>白黒</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Black and white, no grey</source>
        <translation>白黒（グレーなし）</translation>
    </message>
    <message>
        <source>Printing Preferences</source>
        <translation>印刷の初期設定</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>カラー:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The print server %1 cannot be reached: %2.</source>
        <translation>プリントサーバー %1 に接続できません: %2。</translation>
    </message>
    <message>
        <source>The print server %1 has no printer. Add one in the system&apos;s printer settings (or with lpadmin), then open this window again.</source>
        <translation>プリントサーバー %1 にプリンターがありません。システムのプリンター設定（または lpadmin）でプリンターを追加してから、このウインドウを開き直してください。</translation>
    </message>
    <message>
        <source>There is no printer named %1; %2 is chosen instead.</source>
        <translation>%1 という名前のプリンターはありません。代わりに %2 を選びました。</translation>
    </message>
    <message>
        <source>%1 is stopped: jobs wait until it is started again.</source>
        <translation>%1 は停止中です。再開されるまでジョブは待機します。</translation>
    </message>
    <message>
        <source>%1 is stopped: %2</source>
        <translation>%1 は停止中です: %2</translation>
    </message>
    <message>
        <source>%1 does not accept jobs now.</source>
        <translation>%1 は現在ジョブを受け付けていません。</translation>
    </message>
    <message>
        <source>%1 does not accept jobs now: %2</source>
        <translation>%1 は現在ジョブを受け付けていません: %2</translation>
    </message>
    <message>
        <source>The PPD of %1 comes from the print server %2.</source>
        <translation>%1 の PPD はプリントサーバー %2 から取得しています。</translation>
    </message>
    <message>
        <source>Sending to %1…</source>
        <translation>%1 に送信中…</translation>
    </message>
    <message>
        <source>Cancelled: the document being sent was not printed.</source>
        <translation>取り消しました。送信中の文書は印刷されません。</translation>
    </message>
    <message>
        <source>It is a secure print job: it waits at the printer until you type your PIN there.</source>
        <translation>セキュアプリントのジョブです。プリンターで暗証番号を入力するまで、プリンターで待機します。</translation>
    </message>
    <message>
        <source>B4 (JIS)</source>
        <translation>B4（JIS）</translation>
    </message>
    <message>
        <source>B5 (JIS)</source>
        <translation>B5（JIS）</translation>
    </message>
    <message>
        <source>Tabloid</source>
        <translation>タブロイド</translation>
    </message>
    <message>
        <source>Executive</source>
        <translation>エグゼクティブ</translation>
    </message>
    <message>
        <source>%1 × %2 mm</source>
        <translation>%1 × %2 mm</translation>
    </message>
    <message>
        <source>%1 has no PPD: the paper sizes, sides and colours are those the printer reports.</source>
        <translation>%1 には PPD がありません。用紙サイズ、両面印刷、カラーはプリンターが報告するものです。</translation>
    </message>
    <message>
        <source>%1 has no PPD: only the general settings are offered.</source>
        <translation>%1 には PPD がありません。基本設定のみ使用できます。</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%2 行目: %1</translation>
    </message>
</context>
<context>
    <name>qzprint</name>
    <message>
        <source>Printed</source>
        <translation>印刷</translation>
    </message>
</context>
</TS>
