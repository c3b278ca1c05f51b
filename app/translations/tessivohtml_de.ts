<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ColorGrid</name>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="24"/>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="24"/>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="25"/>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="25"/>
        <source>Olive</source>
        <translation>Oliv</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="26"/>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="26"/>
        <source>Purple</source>
        <translation>Purpur</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="27"/>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="27"/>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="28"/>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="28"/>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="29"/>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="29"/>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="30"/>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="30"/>
        <source>Fuchsia</source>
        <translation>Magenta</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="31"/>
        <source>Aqua</source>
        <translation>Türkis</translation>
    </message>
    <message>
        <location filename="../widgets/colorgrid.cpp" line="31"/>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
</context>
<context>
    <name>ColorsPage</name>
    <message>
        <location filename="../colorspage.cpp" line="58"/>
        <location filename="../colorspage.cpp" line="168"/>
        <source>Color</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="60"/>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="62"/>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="64"/>
        <source>Underline</source>
        <translation>Unterstrichen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="66"/>
        <source>Strikeout</source>
        <translation>Durchgestrichen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="68"/>
        <source>Default color</source>
        <translation>Standardfarbe</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="71"/>
        <source>Scheme %1</source>
        <translation>Schema %1</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="72"/>
        <location filename="../colorspage.cpp" line="74"/>
        <source>Scheme</source>
        <translation>Schema</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="133"/>
        <source>Color SpeedSettings</source>
        <translation>Schnellauswahl Farben</translation>
    </message>
    <message>
        <source>Replaces the whole scheme with a built-in one</source>
        <translation type="vanished">Ersetzt das ganze Schema durch ein mitgeliefertes</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="134"/>
        <source>Replaces the whole scheme with a built-in or a saved one</source>
        <translation>Ersetzt das ganze Farbschema durch ein eingebautes oder ein gespeichertes</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="136"/>
        <source>Sche&amp;mes</source>
        <translation>Sche&amp;mata</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="138"/>
        <source>Saves the scheme under a name, exports it to a file or imports one</source>
        <translation>Speichert das Farbschema unter einem Namen, exportiert es in eine Datei oder importiert eines</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="140"/>
        <source>&amp;Save as...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="142"/>
        <source>&amp;Export to a file...</source>
        <translation>In eine Datei &amp;exportieren...</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="144"/>
        <source>&amp;Import a file...</source>
        <translation>Eine Datei &amp;importieren...</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="147"/>
        <source>&amp;Delete the saved scheme</source>
        <translation>Das gespeicherte Farbschema &amp;löschen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="157"/>
        <source>Element</source>
        <translation>Element</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="158"/>
        <source>The kind of text whose colour and attributes are edited</source>
        <translation>Die Art Text, deren Farbe und Attribute bearbeitet werden</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="169"/>
        <source>Sixteen colours: the arrow keys move, Space picks</source>
        <translation>Sechzehn Farben: die Pfeiltasten bewegen, die Leertaste wählt</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="170"/>
        <source>&amp;Other colour...</source>
        <translation>&amp;Andere Farbe...</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="172"/>
        <source>Opens the colour dialog for any colour</source>
        <translation>Öffnet den Farbdialog für jede beliebige Farbe</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="174"/>
        <source>&amp;Bold</source>
        <translation>F&amp;ett</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="175"/>
        <source>&amp;Italic</source>
        <translation>&amp;Kursiv</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="176"/>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="177"/>
        <source>Stri&amp;keout</source>
        <translation>Durch&amp;gestrichen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="178"/>
        <source>&amp;Default color</source>
        <translation>Standardfar&amp;be</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="179"/>
        <source>Writes the element in the page&apos;s text colour</source>
        <translation>Schreibt das Element in der Textfarbe der Seite</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="181"/>
        <source>A text attribute of the element</source>
        <translation>Ein Textattribut des Elements</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="188"/>
        <source>Color &amp;SpeedSettings</source>
        <translation>&amp;Schnellauswahl Farben</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="190"/>
        <source>&amp;Element</source>
        <translation>E&amp;lement</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="192"/>
        <source>&amp;Color</source>
        <translation>&amp;Farbe</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="194"/>
        <source>Text Attributes</source>
        <translation>Textattribute</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="294"/>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="295"/>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="297"/>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="298"/>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="320"/>
        <source>Other colour</source>
        <translation>Andere Farbe</translation>
    </message>
</context>
<context>
    <name>ConversionWorker</name>
    <message>
        <location filename="../conversionrunner.cpp" line="114"/>
        <source>Not enough memory for the conversion; the source is too large.</source>
        <translation>Nicht genug Speicher für die Umwandlung; die Quelle ist zu groß.</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <location filename="../errortext.cpp" line="31"/>
        <source>it is larger than the size limit of %1</source>
        <translation>sie ist größer als die Obergrenze von %1</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="33"/>
        <source>the program is being ended</source>
        <translation>das Programm wird gerade beendet</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="35"/>
        <source>the link &quot;%1&quot; leads to &quot;%2&quot;, which does not exist, in another folder; no file is created there</source>
        <translation>die Verknüpfung „%1“ führt zu „%2“, das es nicht gibt, in einem anderen Ordner; dort wird keine Datei angelegt</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="39"/>
        <source>the link &quot;%1&quot; belongs to another user in a folder shared with others; it is not followed</source>
        <translation>die Verknüpfung „%1“ gehört in einem mit anderen geteilten Ordner einem anderen Benutzer; ihr wird nicht gefolgt</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="44"/>
        <source>the file system failed to write the files: %1</source>
        <translation>das Dateisystem konnte die Dateien nicht schreiben: %1</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="46"/>
        <source>the file system mounted at &quot;%1&quot; failed to write the files: %2</source>
        <translation>das unter „%1“ eingehängte Dateisystem konnte die Dateien nicht schreiben: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="49"/>
        <source>not a plain file name</source>
        <translation>kein einfacher Dateiname</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="51"/>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="53"/>
        <source>it is no regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="68"/>
        <source>The folder &quot;%1&quot; is not private to this user; nothing is written there</source>
        <translation>Der Ordner „%1“ gehört nicht allein diesem Benutzer; dort wird nichts geschrieben</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="70"/>
        <source>The folder &quot;%1&quot; is a link or no folder; nothing is written there</source>
        <translation>Der Ordner „%1“ ist eine Verknüpfung oder kein Ordner; dort wird nichts geschrieben</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="77"/>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="79"/>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="81"/>
        <source>Cannot create &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="83"/>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="85"/>
        <source>Cannot open the folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner „%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="96"/>
        <source>line %1: &quot;%2&quot; is neither a [section] nor a name=record line</source>
        <translation>Zeile %1: „%2“ ist weder eine [Abschnitt]- noch eine Name=Eintrag-Zeile</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="98"/>
        <source>line %1: &quot;%2&quot; names no element of a scheme</source>
        <translation>Zeile %1: „%2“ nennt kein Element eines Farbschemas</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="100"/>
        <source>line %1: &quot;%2&quot; is given twice</source>
        <translation>Zeile %1: „%2“ steht zweimal da</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="102"/>
        <source>line %1: &quot;%2&quot; is no element record (colour,background,attributes,use-default 0 or 1,and three numbers)</source>
        <translation>Zeile %1: „%2“ ist kein Element-Eintrag (Farbe,Hintergrund,Attribute,Standardfarbe 0 oder 1,und drei Zahlen)</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="107"/>
        <source>the file has no record for &quot;%1&quot;</source>
        <translation>die Datei hat keinen Eintrag für „%1“</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="109"/>
        <source>the file has no [Highlight] section</source>
        <translation>die Datei hat keinen Abschnitt [Highlight]</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="124"/>
        <source>Source stream is already in HTML format</source>
        <translation>Die Quelle ist bereits eine HTML-Seite</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="136"/>
        <source>No such file or directory</source>
        <translation>Datei oder Verzeichnis nicht gefunden</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="137"/>
        <source>Permission denied</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="138"/>
        <source>Operation not permitted</source>
        <translation>Vorgang nicht erlaubt</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="139"/>
        <source>Is a directory</source>
        <translation>Ist ein Verzeichnis</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="140"/>
        <source>Not a directory</source>
        <translation>Ist kein Verzeichnis</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="141"/>
        <source>File exists</source>
        <translation>Die Datei existiert bereits</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="142"/>
        <source>No space left on device</source>
        <translation>Auf dem Gerät ist kein Speicherplatz mehr frei</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="143"/>
        <source>Disk quota exceeded</source>
        <translation>Der Plattenplatz-Anteil ist überschritten</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="144"/>
        <source>Read-only file system</source>
        <translation>Das Dateisystem ist nur lesbar</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="145"/>
        <source>Too many levels of symbolic links</source>
        <translation>Zu viele Ebenen symbolischer Verknüpfungen</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="146"/>
        <source>File name too long</source>
        <translation>Der Dateiname ist zu lang</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="147"/>
        <source>File too large</source>
        <translation>Die Datei ist zu groß</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="148"/>
        <source>Input/output error</source>
        <translation>Ein-/Ausgabefehler</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="149"/>
        <source>Device or resource busy</source>
        <translation>Das Gerät oder die Ressource ist belegt</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="150"/>
        <source>Text file busy</source>
        <translation>Die Programmdatei wird gerade benutzt</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="151"/>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="152"/>
        <source>No such device or address</source>
        <translation>Kein solches Gerät und keine solche Adresse</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="153"/>
        <source>Interrupted system call</source>
        <translation>Unterbrochener Systemaufruf</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="174"/>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <location filename="../errortext.cpp" line="176"/>
        <source>%1 bytes</source>
        <translation>%1 Byte</translation>
    </message>
</context>
<context>
    <name>FilesPage</name>
    <message>
        <location filename="../filespage.cpp" line="37"/>
        <source>The Pascal source file that File to file converts</source>
        <translation>Die Pascal-Quelldatei, die Datei zu Datei umwandelt</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="38"/>
        <source>&amp;Source File</source>
        <translation>&amp;Quelldatei</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="40"/>
        <source>Browse for source file</source>
        <translation>Quelldatei suchen</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="43"/>
        <source>The HTML file that File to file and Clip to file write</source>
        <translation>Die HTML-Datei, die Datei zu Datei und Ablage zu Datei schreiben</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="44"/>
        <source>&amp;Output File</source>
        <translation>&amp;Zieldatei</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="46"/>
        <source>Browse for output file</source>
        <translation>Zieldatei suchen</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="47"/>
        <source>Confirm overwite when output file exists</source>
        <translation>Überschreiben bestätigen, wenn die Zieldatei existiert</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="49"/>
        <source>Asks before an existing output file is replaced</source>
        <translation>Fragt, bevor eine vorhandene Zieldatei ersetzt wird</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="126"/>
        <source>Open PAS File to convert</source>
        <translation>PAS-Datei zum Umwandeln öffnen</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="131"/>
        <source>Pascal Sources (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)</source>
        <translation>Pascal-Quellen (*.pas *.pp *.p *.inc *.dpr *.dpk *.lpr)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="132"/>
        <source>Pascal Source (*.pas)</source>
        <translation>Pascal-Quelle (*.pas)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="133"/>
        <source>Delphi Project (*.dpr)</source>
        <translation>Delphi-Projekt (*.dpr)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="134"/>
        <source>Delphi Package (*.dpk)</source>
        <translation>Delphi-Package (*.dpk)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="135"/>
        <source>All Delphi Files (*.pas *.dpr *.dpk)</source>
        <translation>Alle Delphi-Dateien (*.pas *.dpr *.dpk)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="136"/>
        <location filename="../filespage.cpp" line="150"/>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="145"/>
        <source>Choose the HTML Output File</source>
        <translation>HTML-Zieldatei wählen</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="150"/>
        <source>HTML Files (*.htm *.html)</source>
        <translation>HTML-Dateien (*.htm *.html)</translation>
    </message>
</context>
<context>
    <name>Html5OptionsDialog</name>
    <message>
        <location filename="../html5dialog.cpp" line="59"/>
        <source>HTML5 options</source>
        <translation>HTML5-Optionen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="62"/>
        <source>None</source>
        <translation>Keines</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="66"/>
        <source>The scheme of readers whose desktop prefers dark colours; HTML5 with CSS classes only</source>
        <translation>Das Farbschema für Leser, deren Desktop dunkle Farben bevorzugt; nur HTML5 mit CSS-Klassen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="67"/>
        <source>The file the CSS rules go to, linked by every page written to a file; empty for the rules in each page</source>
        <translation>Die Datei für die CSS-Regeln, auf die jede in eine Datei geschriebene Seite verweist; leer für die Regeln in jeder Seite</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="69"/>
        <source>Put before every id of the listing, so listings can share a page</source>
        <translation>Steht vor jeder ID des Listings, damit sich mehrere Listings eine Seite teilen können</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="70"/>
        <source>Every page&apos;s title; empty for the page title of HTML Properties</source>
        <translation>Der Titel jeder Seite; leer für den Seitentitel der HTML-Eigenschaften</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="71"/>
        <source>{path} and {name} stand for the source&apos;s path and file name</source>
        <translation>{path} und {name} stehen für Pfad und Dateinamen der Quelle</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="72"/>
        <source>Lines shown with a marked background, such as 3,10-12</source>
        <translation>Zeilen mit hervorgehobenem Hintergrund, etwa 3,10-12</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="74"/>
        <source>The listing&apos;s font families and size; empty for the reader&apos;s own</source>
        <translation>Schriftfamilien und -größe des Listings; leer für die des Lesers</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="76"/>
        <source>Choose a font</source>
        <translation>Eine Schrift wählen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="76"/>
        <source>Opens the font dialog</source>
        <translation>Öffnet den Schriftdialog</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="83"/>
        <source>Browse for the style sheet</source>
        <translation>Stylesheet suchen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="83"/>
        <source>Opens a file dialog</source>
        <translation>Öffnet einen Dateidialog</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="94"/>
        <source>The dark scheme and the style sheet apply to HTML5 with CSS classes, the id prefix, the marked lines and the font to both HTML5 formats, the title to every page.</source>
        <translation>Das dunkle Farbschema und das Stylesheet gelten für HTML5 mit CSS-Klassen, das ID-Präfix, die hervorgehobenen Zeilen und die Schrift für beide HTML5-Formate, der Titel für jede Seite.</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="195"/>
        <source>A font is families and a size such as DejaVu Sans Mono, monospace 10pt; a family of letters, digits, blanks and - _ . only.</source>
        <translation>Eine Schrift sind Familien und eine Größe wie DejaVu Sans Mono, monospace 10pt; eine Familie nur aus Buchstaben, Ziffern, Leerzeichen und - _ .</translation>
    </message>
    <message>
        <source>The dark scheme and the style sheet apply to HTML5 with CSS classes, the id prefix and the marked lines to both HTML5 formats, the title to every page.</source>
        <translation type="vanished">Das dunkle Farbschema und das Stylesheet gelten für HTML5 mit CSS-Klassen, das ID-Präfix und die hervorgehobenen Zeilen für beide HTML5-Formate, der Titel für jede Seite.</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="110"/>
        <source>Dar&amp;k scheme</source>
        <translation>Dun&amp;kles Farbschema</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="111"/>
        <source>St&amp;yle sheet</source>
        <translation>St&amp;ylesheet</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="112"/>
        <source>&amp;Id prefix</source>
        <translation>&amp;ID-Präfix</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="113"/>
        <source>&amp;Title</source>
        <translation>&amp;Titel</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="114"/>
        <source>&amp;Marked lines</source>
        <translation>&amp;Hervorgehobene Zeilen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="115"/>
        <source>&amp;Font</source>
        <translation>Sc&amp;hrift</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="133"/>
        <source>Choose the style sheet</source>
        <translation>Stylesheet wählen</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="134"/>
        <source>Style sheets (*.css)</source>
        <translation>Stylesheets (*.css)</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="146"/>
        <source>The listing&apos;s font</source>
        <translation>Die Schrift des Listings</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="185"/>
        <source>An id prefix is letters, digits and - _ . : only.</source>
        <translation>Ein ID-Präfix besteht nur aus Buchstaben, Ziffern und - _ . :</translation>
    </message>
    <message>
        <location filename="../html5dialog.cpp" line="190"/>
        <source>Marked lines are line numbers and ranges from 1 up, such as 3,10-12.</source>
        <translation>Hervorgehobene Zeilen sind Zeilennummern und Bereiche ab 1, etwa 3,10-12.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../mainwindow.cpp" line="83"/>
        <source>TessivoHTML - PAS to HTML Converter</source>
        <translation>TessivoHTML - PAS-zu-HTML-Umwandler</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="98"/>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="99"/>
        <source>Files, HTML Properties and Colors</source>
        <translation>Dateien, HTML-Eigenschaften und Farben</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="104"/>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="105"/>
        <source>HTML Properties</source>
        <translation>HTML-Eigenschaften</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="106"/>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="291"/>
        <source>1 more file put in File &gt; Recent sources</source>
        <translation>1 weitere Datei unter Datei &gt; Zuletzt geöffnete Quellen</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="293"/>
        <source>%1 more files put in File &gt; Recent sources</source>
        <translation>%1 weitere Dateien unter Datei &gt; Zuletzt geöffnete Quellen</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="301"/>
        <source>The source &quot;%1&quot; is not there any more.</source>
        <translation>Die Quelle „%1“ gibt es nicht mehr.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="376"/>
        <source>No source file is named; choose one under &quot;Source File&quot;.</source>
        <translation>Keine Quelldatei angegeben; wählen Sie eine unter „Quelldatei“.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="381"/>
        <source>No output file is named; choose one under &quot;Output File&quot;.</source>
        <translation>Keine Zieldatei angegeben; wählen Sie eine unter „Zieldatei“.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="385"/>
        <source>The output file &quot;%1&quot; is the source file itself; choose another output file.</source>
        <translation>Die Zieldatei „%1“ ist die Quelldatei selbst; wählen Sie eine andere Zieldatei.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="394"/>
        <source>The clipboard holds no text</source>
        <translation>Die Zwischenablage enthält keinen Text</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="397"/>
        <location filename="../mainwindow.cpp" line="452"/>
        <source>Nothing was written: &quot;%1&quot; is kept as it was.</source>
        <translation>Nichts wurde geschrieben: „%1“ bleibt, wie es war.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="423"/>
        <source>The style sheet &quot;%1&quot; is the source or the output file; choose another style sheet.</source>
        <translation>Das Stylesheet „%1“ ist die Quell- oder die Zieldatei; wählen Sie ein anderes Stylesheet.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="442"/>
        <source>&quot;%1&quot; is no folder; choose the folder of the sources.</source>
        <translation>„%1“ ist kein Ordner; wählen Sie den Ordner der Quellen.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="446"/>
        <source>No folder for the site is named; choose one.</source>
        <translation>Für die Website ist kein Ordner genannt; wählen Sie einen.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="448"/>
        <source>The site&apos;s folder &quot;%1&quot; is the folder of the sources itself; choose another folder.</source>
        <translation>Der Ordner der Website „%1“ ist der Ordner der Quellen selbst; wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="451"/>
        <source>Replace the site in this folder ?</source>
        <translation>Die Website in diesem Ordner ersetzen?</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="497"/>
        <source>Overwrite output file ?</source>
        <translation>Zieldatei überschreiben ?</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="508"/>
        <source>Processing...</source>
        <translation>In Arbeit...</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="527"/>
        <source>The clipboard&apos;s text</source>
        <translation>Der Text der Zwischenablage</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="528"/>
        <source>The source holds NUL bytes, so it is no Pascal text. Convert it all the same?</source>
        <translation>Die Quelle enthält NUL-Bytes und ist also kein Pascal-Text. Trotzdem umwandeln?</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="536"/>
        <source>Nothing was converted: the source holds NUL bytes.</source>
        <translation>Nichts wurde umgewandelt: die Quelle enthält NUL-Bytes.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="543"/>
        <source>Stopped. %1</source>
        <translation>Angehalten. %1</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="558"/>
        <source>, written to %1</source>
        <translation>, geschrieben nach %1</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="564"/>
        <source>; 1 source made no page</source>
        <translation>; aus 1 Quelle wurde keine Seite</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="565"/>
        <source>; %1 sources made no page</source>
        <translation>; aus %1 Quellen wurde keine Seite</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="566"/>
        <source>These sources made no page:</source>
        <translation>Aus diesen Quellen wurde keine Seite:</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="587"/>
        <source>No private folder could be made for the result page.</source>
        <translation>Für die Ergebnisseite konnte kein privater Ordner angelegt werden.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="596"/>
        <source>The result &quot;%1&quot; is not there any more; convert again to make it.</source>
        <translation>Das Ergebnis „%1“ gibt es nicht mehr; wandeln Sie noch einmal um, um es zu erzeugen.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="612"/>
        <source>No web browser could be started to show &quot;%1&quot;.</source>
        <translation>Kein Webbrowser konnte gestartet werden, um „%1“ zu zeigen.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="632"/>
        <source>Making the PDF...</source>
        <translation>Das PDF wird erstellt...</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="640"/>
        <source>Printing...</source>
        <translation>Drucken...</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="652"/>
        <source>The result was printed.</source>
        <translation>Das Ergebnis wurde gedruckt.</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="654"/>
        <source>The result was saved as a PDF to %1</source>
        <translation>Das Ergebnis wurde als PDF in %1 gespeichert</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="660"/>
        <source>TessivoHTML - PAS source code to HTML File</source>
        <translation>TessivoHTML - PAS-Quelltext als HTML-Datei</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="661"/>
        <source>Copyright (c) 2026 Mirtavel</source>
        <translation>Copyright (c) 2026 Mirtavel</translation>
    </message>
    <message>
        <location filename="../mainwindow.cpp" line="663"/>
        <source>About TessivoHTML</source>
        <translation>Über TessivoHTML</translation>
    </message>
</context>
<context>
    <name>OutputGroup</name>
    <message>
        <location filename="../outputgroup.cpp" line="12"/>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="18"/>
        <source>Classic page (HTML 3.2 tags)</source>
        <translation>Klassische Seite (HTML-3.2-Tags)</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="19"/>
        <source>HTML5 with inline styles</source>
        <translation>HTML5 mit Inline-Stilen</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="20"/>
        <source>HTML5 with CSS classes</source>
        <translation>HTML5 mit CSS-Klassen</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="21"/>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="22"/>
        <source>The kind of page every command, View result and the preview make</source>
        <translation>Die Art Seite, die jeder Befehl, Ergebnis ansehen und die Vorschau erzeugen</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="23"/>
        <source>Fo&amp;rmat</source>
        <translation>Fo&amp;rmat</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="26"/>
        <source>Fra&amp;gment: only the listing, to paste into a page</source>
        <translation>Fra&amp;gment: nur das Listing, zum Einfügen in eine Seite</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="28"/>
        <source>Makes only the listing, without the page around it</source>
        <translation>Erzeugt nur das Listing, ohne die Seite darum</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="32"/>
        <source>Modern: as Free Pascal 3.2 and Delphi 12 read it</source>
        <translation>Modern: wie Free Pascal 3.2 und Delphi 12 ihn lesen</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="33"/>
        <source>Classic: as the first versions read it</source>
        <translation>Klassisch: wie die ersten Versionen ihn lesen</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="34"/>
        <source>Reading</source>
        <translation>Lesart</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="36"/>
        <source>How the source is read: directives, asm blocks and today&apos;s literals, or the first versions&apos; way</source>
        <translation>Wie die Quelle gelesen wird: Direktiven, asm-Blöcke und heutige Literale, oder wie die ersten Versionen es taten</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="37"/>
        <source>Rea&amp;ding</source>
        <translation>Les&amp;art</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="40"/>
        <source>&amp;Line numbers</source>
        <translation>Zeilen&amp;nummern</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="42"/>
        <source>Numbers every line and lets a link point at it; the HTML5 formats only</source>
        <translation>Nummeriert jede Zeile, sodass ein Link auf sie zeigen kann; nur die HTML5-Formate</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="45"/>
        <source>HTML&amp;5 options...</source>
        <translation>HTML&amp;5-Optionen...</translation>
    </message>
    <message>
        <location filename="../outputgroup.cpp" line="48"/>
        <source>The dark scheme, the style sheet, the id prefix, the title, the marked lines and the font</source>
        <translation>Das dunkle Farbschema, das Stylesheet, das ID-Präfix, der Titel, die hervorgehobenen Zeilen und die Schrift</translation>
    </message>
    <message>
        <source>The dark scheme, the style sheet, the id prefix, the title and the marked lines</source>
        <translation type="vanished">Das dunkle Farbschema, das Stylesheet, das ID-Präfix, der Titel und die hervorgehobenen Zeilen</translation>
    </message>
</context>
<context>
    <name>PreviewPane</name>
    <message>
        <location filename="../previewpane.cpp" line="27"/>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="28"/>
        <source>The sample or the source, shown with the scheme being edited</source>
        <translation>Das Beispiel oder die Quelle, im gerade bearbeiteten Farbschema gezeigt</translation>
    </message>
    <message>
        <source>Sa&amp;mple</source>
        <translation type="vanished">Beis&amp;piel</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="49"/>
        <source>Sam&amp;ple</source>
        <translation>Beis&amp;piel</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="51"/>
        <source>The preview shows a sample of Pascal</source>
        <translation>Die Vorschau zeigt ein Beispiel in Pascal</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="53"/>
        <source>Sou&amp;rce</source>
        <translation>&amp;Quelle</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="55"/>
        <source>The preview shows the source file named on the Files page</source>
        <translation>Die Vorschau zeigt die auf der Seite „Dateien“ genannte Quelldatei</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="63"/>
        <source>What the preview shows of the source</source>
        <translation>Was die Vorschau von der Quelle zeigt</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="85"/>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="86"/>
        <source>Text to find in the preview: Enter the next, Shift+Enter the one before</source>
        <translation>Der in der Vorschau gesuchte Text: Eingabe den nächsten Treffer, Umschalt+Eingabe den vorigen</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="91"/>
        <source>Find:</source>
        <translation>Suchen:</translation>
    </message>
    <message>
        <source>Fi&amp;nd:</source>
        <translation type="vanished">Su&amp;chen:</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="105"/>
        <source>How many matches the preview holds</source>
        <translation>Wie viele Treffer die Vorschau enthält</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="110"/>
        <source>The match before</source>
        <translation>Der vorige Treffer</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="111"/>
        <source>The next match</source>
        <translation>Der nächste Treffer</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="150"/>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="150"/>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="228"/>
        <source>No source file is named on the Files page.</source>
        <translation>Auf der Seite „Dateien“ ist keine Quelldatei genannt.</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="236"/>
        <source>The first %1 of %2 are shown.</source>
        <translation>Gezeigt werden die ersten %1 von %2.</translation>
    </message>
    <message>
        <source>A sample of Pascal shown with the scheme being edited</source>
        <translation type="vanished">Ein Pascal-Beispiel im bearbeiteten Schema</translation>
    </message>
    <message>
        <location filename="../previewpane.cpp" line="248"/>
        <source>No private folder for the preview file could be made; the preview is off.</source>
        <translation>Für die Vorschaudatei konnte kein privater Ordner angelegt werden; die Vorschau ist aus.</translation>
    </message>
</context>
<context>
    <name>PropertiesPage</name>
    <message>
        <location filename="../propertiespage.cpp" line="63"/>
        <source>Howdy !!! Greetings from TessivoHTML :-)</source>
        <translation>Hallo !!! Grüße von TessivoHTML :-)</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="65"/>
        <source>&lt;H1&gt;&lt;CENTER&gt;My Custom Heading&lt;/CENTER&gt;&lt;/H1&gt;

&lt;P&gt;I can freely enter any information that will appear at the top of the
page.&lt;/P&gt;

&lt;HR&gt;</source>
        <translation>&lt;H1&gt;&lt;CENTER&gt;Meine eigene Überschrift&lt;/CENTER&gt;&lt;/H1&gt;

&lt;P&gt;Hier kann ich frei alles eintragen, was oben auf der
Seite erscheinen soll.&lt;/P&gt;

&lt;HR&gt;</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="73"/>
        <source>&lt;HR&gt;
Put your &lt;B&gt;Custom Footer&lt;/B&gt; in here, and &lt;FONT COLOR=&quot;RED&quot;&gt;&lt;STRONG&gt;Enjoy !&lt;/STRONG&gt;&lt;/FONT&gt;</source>
        <translation>&lt;HR&gt;
Hier kommt Ihre &lt;B&gt;eigene Fußzeile&lt;/B&gt; hin, und &lt;FONT COLOR=&quot;RED&quot;&gt;&lt;STRONG&gt;Viel Spaß !&lt;/STRONG&gt;&lt;/FONT&gt;</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="79"/>
        <source>The page&apos;s title, plain text</source>
        <translation>Der Titel der Seite, reiner Text</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="80"/>
        <source>HTML written before the listing</source>
        <translation>HTML vor dem Listing</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="81"/>
        <source>HTML written after the listing</source>
        <translation>HTML nach dem Listing</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="86"/>
        <source>Page &amp;Title (do not use tags in here)</source>
        <translation>Seiten&amp;titel (hier keine Tags verwenden)</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="87"/>
        <source>&amp;Beginning Text (can use tags, but do not mess with it..)</source>
        <translation>Text &amp;am Anfang (Tags erlaubt, aber nichts kaputt machen..)</translation>
    </message>
    <message>
        <location filename="../propertiespage.cpp" line="88"/>
        <source>&amp;Ending Text</source>
        <translation>Text am &amp;Ende</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../dialogs.cpp" line="14"/>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="22"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="54"/>
        <source>Export as PDF</source>
        <translation>Als PDF exportieren</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="54"/>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="67"/>
        <source>Scheme files (*.ini);;All Files (*)</source>
        <translation>Farbschema-Dateien (*.ini);;Alle Dateien (*)</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="68"/>
        <source>Export the scheme</source>
        <translation>Das Farbschema exportieren</translation>
    </message>
    <message>
        <location filename="../dialogs.cpp" line="69"/>
        <source>Import a scheme</source>
        <translation>Ein Farbschema importieren</translation>
    </message>
    <message>
        <location filename="../filespage.cpp" line="23"/>
        <source>Opens a file dialog</source>
        <translation>Öffnet einen Dateidialog</translation>
    </message>
</context>
<context>
    <name>ResultPrinter</name>
    <message>
        <location filename="../resultprinter.cpp" line="43"/>
        <source>The page &quot;%1&quot; could not be laid out for printing.</source>
        <translation>Die Seite „%1“ konnte nicht für den Druck gesetzt werden.</translation>
    </message>
    <message>
        <location filename="../resultprinter.cpp" line="59"/>
        <source>No PDF could be made of the page.</source>
        <translation>Aus der Seite konnte kein PDF erstellt werden.</translation>
    </message>
    <message>
        <location filename="../resultprinter.cpp" line="82"/>
        <source>The page could not be printed.</source>
        <translation>Die Seite konnte nicht gedruckt werden.</translation>
    </message>
</context>
<context>
    <name>Scheme</name>
    <message>
        <location filename="../colorspage.cpp" line="33"/>
        <source>Whitespace (BG)</source>
        <translation>Leerraum (Hintergrund)</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="33"/>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="34"/>
        <source>Reserved word</source>
        <translation>Reserviertes Wort</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="34"/>
        <source>Identifier</source>
        <translation>Bezeichner</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="35"/>
        <source>Symbol</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="35"/>
        <source>String</source>
        <translation>Zeichenkette</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="36"/>
        <source>Number</source>
        <translation>Zahl</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="36"/>
        <source>Assembler</source>
        <translation>Assembler</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="37"/>
        <source>Directive</source>
        <translation>Direktive</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="37"/>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="38"/>
        <source>Classic</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="38"/>
        <source>Twilight</source>
        <translation>Dämmerung</translation>
    </message>
    <message>
        <location filename="../colorspage.cpp" line="39"/>
        <source>Ocean</source>
        <translation>Ozean</translation>
    </message>
</context>
<context>
    <name>SchemeCommands</name>
    <message>
        <location filename="../schemecommands.cpp" line="44"/>
        <source>Replace the saved scheme &quot;%1&quot; ?</source>
        <translation>Das gespeicherte Farbschema „%1“ ersetzen?</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="51"/>
        <source>Save the scheme</source>
        <translation>Das Farbschema speichern</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="51"/>
        <source>The scheme&apos;s name:</source>
        <translation>Name des Farbschemas:</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="52"/>
        <location filename="../schemecommands.cpp" line="76"/>
        <source>My scheme</source>
        <translation>Mein Farbschema</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="57"/>
        <source>A scheme&apos;s name is 1 to 60 characters, not only blanks, none a control character.</source>
        <translation>Der Name eines Farbschemas hat 1 bis 60 Zeichen, nicht nur Leerzeichen, kein Steuerzeichen.</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="96"/>
        <source>The scheme file &quot;%1&quot; is refused: %2</source>
        <translation>Die Farbschema-Datei „%1“ wird abgelehnt: %2</translation>
    </message>
    <message>
        <location filename="../schemecommands.cpp" line="114"/>
        <source>Delete the saved scheme &quot;%1&quot; ?</source>
        <translation>Das gespeicherte Farbschema „%1“ löschen?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <location filename="../../settings/userstore.cpp" line="62"/>
        <source>The settings &quot;%1&quot; are not a regular file; they are not read</source>
        <translation>Die Einstellungen „%1“ sind keine gewöhnliche Datei; sie werden nicht gelesen</translation>
    </message>
    <message>
        <location filename="../../settings/userstore.cpp" line="77"/>
        <source>Cannot write the settings &quot;%1&quot;: access denied</source>
        <translation>Die Einstellungen „%1“ können nicht geschrieben werden: Zugriff verweigert</translation>
    </message>
</context>
<context>
    <name>SiteBuild</name>
    <message>
        <location filename="../siterun.cpp" line="112"/>
        <source>The site builder &quot;%1&quot; cannot be started: %2</source>
        <translation>Das Programm „%1“, das die Website baut, kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <location filename="../siterun.cpp" line="131"/>
        <source>The site builder ended before the site was made.</source>
        <translation>Das Programm, das die Website baut, hat vor ihrem Ende aufgehört.</translation>
    </message>
</context>
<context>
    <name>SiteDialog</name>
    <message>
        <location filename="../sitedialog.cpp" line="17"/>
        <source>Make a site from a folder</source>
        <translation>Website aus einem Ordner erstellen</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="20"/>
        <source>The folder whose Pascal sources become the site&apos;s pages</source>
        <translation>Der Ordner, dessen Pascal-Quellen die Seiten der Website werden</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="21"/>
        <source>The folder the site&apos;s pages go to; made when missing</source>
        <translation>Der Ordner, in den die Seiten der Website kommen; wird angelegt, wenn es ihn nicht gibt</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="22"/>
        <source>Folder of the &amp;sources</source>
        <translation>Ordner der &amp;Quellen</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="24"/>
        <source>Folder of the si&amp;te</source>
        <translation>Ordner der &amp;Website</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="35"/>
        <source>&amp;Make the site</source>
        <translation>Website &amp;erstellen</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="54"/>
        <location filename="../sitedialog.cpp" line="55"/>
        <source>Browse for a folder</source>
        <translation>Einen Ordner suchen</translation>
    </message>
    <message>
        <location filename="../sitedialog.cpp" line="56"/>
        <source>Opens a folder dialog</source>
        <translation>Öffnet einen Ordnerdialog</translation>
    </message>
</context>
<context>
    <name>StatusFields</name>
    <message>
        <location filename="../statusfields.cpp" line="42"/>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <location filename="../statusfields.cpp" line="43"/>
        <source>How far the conversion has come</source>
        <translation>Wie weit die Umwandlung ist</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation type="vanished">Modus</translation>
    </message>
    <message>
        <location filename="../statusfields.cpp" line="50"/>
        <source>The last command: F &gt; F, C &gt; F or C &gt; C</source>
        <translation>Der letzte Befehl: F &gt; F, C &gt; F oder C &gt; C</translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="vanished">Status</translation>
    </message>
    <message>
        <location filename="../statusfields.cpp" line="53"/>
        <source>What the last command did</source>
        <translation>Was der letzte Befehl getan hat</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <location filename="../statustext.cpp" line="35"/>
        <source>Time: %1 ms</source>
        <translation>Zeit: %1 ms</translation>
    </message>
    <message>
        <location filename="../statustext.cpp" line="38"/>
        <source>Total Time: %1 s</source>
        <translation>Gesamtzeit: %1 s</translation>
    </message>
    <message>
        <location filename="../statustext.cpp" line="44"/>
        <source>, Size: %1 &gt; %2</source>
        <translation>, Größe: %1 &gt; %2</translation>
    </message>
</context>
<context>
    <name>WindowActions</name>
    <message>
        <location filename="../windowactions.cpp" line="15"/>
        <source>&amp;File to file</source>
        <translation>&amp;Datei zu Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="16"/>
        <source>&amp;Clip to file</source>
        <translation>&amp;Zwischenablage zu Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="17"/>
        <source>Clip &amp;to clip</source>
        <translation>Zwischenablage zu Zwischen&amp;ablage</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="18"/>
        <source>&amp;Stop</source>
        <translation>An&amp;halten</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="19"/>
        <source>&amp;View result</source>
        <translation>&amp;Ergebnis ansehen</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="20"/>
        <source>&amp;Homepage</source>
        <translation>&amp;Homepage</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="21"/>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="22"/>
        <source>&amp;Open source...</source>
        <translation>Quelle ö&amp;ffnen...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="23"/>
        <source>Choose o&amp;utput...</source>
        <translation>Ziel &amp;wählen...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="24"/>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="25"/>
        <source>&amp;Files</source>
        <translation>&amp;Dateien</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="26"/>
        <source>&amp;HTML Properties</source>
        <translation>&amp;HTML-Eigenschaften</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="27"/>
        <source>&amp;Colors</source>
        <translation>&amp;Farben</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="28"/>
        <source>&amp;Clear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="29"/>
        <source>Make a site from a folder...</source>
        <translation>Website aus einem Ordner erstellen...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="30"/>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="31"/>
        <source>Export as P&amp;DF...</source>
        <translation>Als PDF e&amp;xportieren...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="32"/>
        <source>&amp;Find in the preview...</source>
        <translation>In der Vorschau &amp;suchen...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="41"/>
        <source>File to file</source>
        <translation>Datei zu Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="41"/>
        <source>From File to File</source>
        <translation>Von Datei zu Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="42"/>
        <source>Clip to file</source>
        <translation>Ablage zu Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="42"/>
        <source>From Clipboard to File</source>
        <translation>Von der Zwischenablage in eine Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="43"/>
        <source>Clip to clip</source>
        <translation>Ablage zu Ablage</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="43"/>
        <source>From clipboard to Clipboard</source>
        <translation>Von der Zwischenablage in die Zwischenablage</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="44"/>
        <source>Ooops !</source>
        <translation>Hoppla !</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="44"/>
        <source>Stop the conversion</source>
        <translation>Die Umwandlung anhalten</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="45"/>
        <source>View result</source>
        <translation>Ergebnis ansehen</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="45"/>
        <source>View conversion result in browser</source>
        <translation>Das Ergebnis im Browser ansehen</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="46"/>
        <source>Homepage</source>
        <translation>Homepage</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="46"/>
        <source>See my homepage ?</source>
        <translation>Meine Homepage ansehen ?</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="47"/>
        <source>What</source>
        <translation>Was</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="47"/>
        <source>Hmmmm...</source>
        <translation>Hmmmm...</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="75"/>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="112"/>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="114"/>
        <source>&amp;Recent sources</source>
        <translation>&amp;Zuletzt geöffnete Quellen</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="127"/>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="133"/>
        <source>Co&amp;nvert</source>
        <translation>Kon&amp;vertieren</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="140"/>
        <source>&amp;View</source>
        <translation>Ans&amp;icht</translation>
    </message>
    <message>
        <location filename="../windowactions.cpp" line="147"/>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
</TS>
