// Checks every EPUB named on the command line in one Java start (each start
// costs a second or two): prints "RESULT\t{file}\t{errors}\t{warnings}"
// per file after the checker's own messages.
import com.adobe.epubcheck.api.EpubCheck;
import com.adobe.epubcheck.util.DefaultReportImpl;
import java.io.File;

public class EpubCheckAll {
  public static void main(String[] args) {
    for (String name : args) {
      DefaultReportImpl report = new DefaultReportImpl(name);
      new EpubCheck(new File(name), report).validate();
      System.out.println("RESULT\t" + name + "\t" + (report.getErrorCount() + report.getFatalErrorCount()) + "\t"
          + report.getWarningCount());
    }
  }
}
